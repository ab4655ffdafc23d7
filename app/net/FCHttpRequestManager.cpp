/*
 * Keeps each started request in a map by id and turns the events its worker thread posts into
 * virtual calls on the manager's thread. Post queues a call on m_eventContext, and Deliver looks
 * the id up again when it runs, so an event for a request deleted in between finds nothing. A
 * Finish event calls the handler, then deletes the request; deleting destroys it, which cancels it
 * and joins its worker.
 */
#include "app/net/FCHttpRequestManager.h"

FCHttpRequestManager::FCHttpRequestManager() = default;

FCHttpRequestManager::~FCHttpRequestManager() { DeleteAllRequest(); }

int FCHttpRequestManager::AddRequest(const HttpRequestInfo& info, HttpBodySink* sink) {
  const int id = m_nNextId++;
  auto request = std::make_unique<FCHttpRequest>(id, info, sink);
  // The raw pointer is taken before the move, which leaves REQUEST empty.
  FCHttpRequest* started = request.get();
  m_requests.emplace(id, std::move(request));
  started->Start([this](int nId, HttpEvent event) { Post(nId, event); });
  return id;
}

FCHttpRequest* FCHttpRequestManager::FindRequest(int nTaskId) const {
  const auto found = m_requests.find(nTaskId);
  return found == m_requests.end() ? nullptr : found->second.get();
}

void FCHttpRequestManager::DeleteRequest(int nTaskId) {
  const auto found = m_requests.find(nTaskId);
  if (found == m_requests.end()) {
    return;
  }
  // Out of the table first: events already queued for it find nothing and are dropped.
  // Destroying the request then cancels it and joins its worker.
  const std::unique_ptr<FCHttpRequest> request = std::move(found->second);
  m_requests.erase(found);
}

// DeleteRequest erases the entry, so the loop takes begin() afresh each time instead of iterating.
void FCHttpRequestManager::DeleteAllRequest() {
  while (!m_requests.empty()) {
    DeleteRequest(m_requests.begin()->first);
  }
}

void FCHttpRequestManager::OnAfterRequestSend(FCHttpRequest&) {}

void FCHttpRequestManager::OnAfterRequestFinish(FCHttpRequest&) {}

void FCHttpRequestManager::Post(int nTaskId, HttpEvent event) {
  QMetaObject::invokeMethod(
      &m_eventContext, [this, nTaskId, event] { Deliver(nTaskId, event); }, Qt::QueuedConnection);
}

// Runs on the manager's thread; the id is checked again because the handler of an earlier event
// may have deleted the request.
void FCHttpRequestManager::Deliver(int nTaskId, HttpEvent event) {
  FCHttpRequest* request = FindRequest(nTaskId);
  if (request == nullptr) {
    return;
  }
  if (event == HttpEvent::Send) {
    OnAfterRequestSend(*request);
    return;
  }
  OnAfterRequestFinish(*request);
  DeleteRequest(nTaskId);  // a no-op when the handler deleted it already
}
