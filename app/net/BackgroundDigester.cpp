#include "app/net/BackgroundDigester.h"

#include <algorithm>

namespace {

// Large enough that handing a block over costs little next to digesting it, small enough
// to stay in the processor's cache.
constexpr size_t kBlockSize = size_t(512) * 1024;
// How far the digest may fall behind the receiving thread.
constexpr size_t kMaxOutstanding = 8;

}  // namespace

BackgroundDigester::BackgroundDigester(DigestKind kind) : m_digester(kind) { m_block.reserve(kBlockSize); }

BackgroundDigester::~BackgroundDigester() { Finish(); }

void BackgroundDigester::Add(QByteArrayView bytes) {
  const char* data = bytes.data();
  size_t left = size_t(bytes.size());
  while (left > 0) {
    const size_t take = std::min(left, kBlockSize - m_block.size());
    m_block.insert(m_block.end(), data, data + take);
    data += take;
    left -= take;
    if (m_block.size() == kBlockSize) {
      Hand();
    }
  }
}

void BackgroundDigester::Hand() {
  Block next;
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_nOutstanding < kMaxOutstanding; });
    m_queue.push_back(std::move(m_block));
    ++m_nOutstanding;
    if (!m_spare.empty()) {
      next = std::move(m_spare.back());
      m_spare.pop_back();
    }
  }
  m_changed.notify_all();
  if (!m_thread.joinable()) {
    m_thread = std::thread([this] { Run(); });
  }
  next.clear();
  next.reserve(kBlockSize);
  m_block = std::move(next);
}

void BackgroundDigester::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_bEnd || !m_queue.empty(); });
    if (m_queue.empty()) {
      return;
    }
    Block block = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    m_digester.Add(QByteArrayView(block.data(), qsizetype(block.size())));
    lock.lock();
    m_spare.push_back(std::move(block));
    --m_nOutstanding;
    m_changed.notify_all();
  }
}

void BackgroundDigester::Finish() {
  if (!m_thread.joinable()) {
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    m_bEnd = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

QByteArray BackgroundDigester::Result() {
  Finish();
  // The last, partial block is digested here: a small body never starts the thread.
  m_digester.Add(QByteArrayView(m_block.data(), qsizetype(m_block.size())));
  m_block.clear();
  return m_digester.Result();
}
