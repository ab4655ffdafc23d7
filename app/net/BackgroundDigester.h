#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/net/FileDigest.h"

// A digest of bytes that arrive piece by piece, computed on a thread of its own so that the
// thread that receives them only copies them. The pieces are gathered into blocks; when the
// digest falls behind by several blocks, Add waits for it, so memory stays bounded.
// One thread calls Add; Result may then be called from another once the Adds are over.
class BackgroundDigester {
 public:
  explicit BackgroundDigester(DigestKind kind);
  ~BackgroundDigester();
  BackgroundDigester(const BackgroundDigester&) = delete;
  BackgroundDigester& operator=(const BackgroundDigester&) = delete;

  void Add(QByteArrayView bytes);
  // The digest of every byte added (see Digester::Result); waits for the thread to finish.
  // Called once, after the last Add.
  QByteArray Result();

 private:
  using Block = std::vector<char>;

  // Hands the current block to the thread, starting the thread the first time.
  void Hand();
  void Run();
  // Stops the thread once it has digested what it was given.
  void Finish();

  Digester m_digester;  // used only by the thread while it runs
  Block m_block;        // being filled by Add
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Block> m_queue;   // full blocks for the thread
  std::vector<Block> m_spare;  // digested blocks, reused
  size_t m_nOutstanding = 0;   // blocks handed over and not yet returned
  bool m_bEnd = false;
  std::thread m_thread;
};
