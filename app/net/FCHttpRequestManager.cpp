#include "app/net/FCHttpRequestManager.h"

#include "app/net/HttpEventSink_p.h"

FCHttpRequestManager::FCHttpRequestManager() : m_pSink(std::make_unique<HttpEventSink>(this)) {}

FCHttpRequestManager::~FCHttpRequestManager() { DeleteAllRequest(); }

int FCHttpRequestManager::AddRequest(const HttpRequestInfo& info, HttpBodySink* sink) {
  const int id = m_nNextId++;
  auto request = std::make_unique<FCHttpRequest>(id, info, sink);
  FCHttpRequest* started = request.get();
  m_requests.emplace(id, std::move(request));
  started->Start(m_pSink.get());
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
  std::unique_ptr<FCHttpRequest> request = std::move(found->second);
  m_requests.erase(found);
  request->Cancel();
}

void FCHttpRequestManager::DeleteAllRequest() {
  while (!m_requests.empty()) {
    DeleteRequest(m_requests.begin()->first);
  }
}

void FCHttpRequestManager::OnAfterRequestSend(FCHttpRequest&) {}

void FCHttpRequestManager::OnAfterRequestFinish(FCHttpRequest&) {}

void FCHttpRequestManager::Deliver(int nTaskId, Event event) {
  FCHttpRequest* request = FindRequest(nTaskId);
  if (request == nullptr) {
    return;
  }
  if (event == Event::Send) {
    OnAfterRequestSend(*request);
    return;
  }
  OnAfterRequestFinish(*request);
  DeleteRequest(nTaskId);  // a no-op when the handler deleted it already
}
