/*
 * Forwards the HTTP kit's send and finish events, each with its task id, from worker threads to
 * the manager's Deliver.
 */
#pragma once

#include <QObject>

#include "app/net/FCHttpRequestManager.h"

// Lives on the manager's thread; workers post the kit's events to it.
class HttpEventSink : public QObject {
 public:
  explicit HttpEventSink(FCHttpRequestManager* manager) : m_pManager(manager) {}

  void PostSend(int nTaskId) { Post(nTaskId, FCHttpRequestManager::Event::Send); }
  void PostFinish(int nTaskId) { Post(nTaskId, FCHttpRequestManager::Event::Finish); }

 private:
  void Post(int nTaskId, FCHttpRequestManager::Event event) {
    // A queued call runs in the event loop of this object's thread, so Deliver never runs on the
    // worker that posted the event.
    QMetaObject::invokeMethod(
        this, [this, nTaskId, event] { m_pManager->Deliver(nTaskId, event); }, Qt::QueuedConnection);
  }

  FCHttpRequestManager* m_pManager;
};
