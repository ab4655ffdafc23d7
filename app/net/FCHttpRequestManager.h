#pragma once

#include <QObject>

#include <map>
#include <memory>

#include "app/net/FCHttpRequest.h"
#include "app/net/HttpBodySink.h"
#include "app/net/HttpRequestInfo.h"

// The HTTP kit: requests run on worker threads; their events are delivered as virtual
// calls on the thread that created the manager, through its event loop.
class FCHttpRequestManager {
 public:
  FCHttpRequestManager();
  virtual ~FCHttpRequestManager();
  FCHttpRequestManager(const FCHttpRequestManager&) = delete;
  FCHttpRequestManager& operator=(const FCHttpRequestManager&) = delete;

  // Starts a request and returns its id at once; ids count up from 100. With a SINK the body
  // goes there as it arrives instead of into the request's buffer; the sink must outlive
  // the request.
  int AddRequest(const HttpRequestInfo& info, HttpBodySink* sink = nullptr);
  // The running request with this id, or null.
  FCHttpRequest* FindRequest(int nTaskId) const;
  // Cancels the request; no event arrives for it afterwards.
  void DeleteRequest(int nTaskId);
  void DeleteAllRequest();

 protected:
  // The answer's head arrived (or no connection could be made: status code 0).
  virtual void OnAfterRequestSend(FCHttpRequest& request);
  // The transfer ended. The request is deleted after this returns.
  virtual void OnAfterRequestFinish(FCHttpRequest& request);

 private:
  // Hands EVENT from a worker thread to this thread's event loop.
  void Post(int nTaskId, HttpEvent event);
  void Deliver(int nTaskId, HttpEvent event);

  // Lives on the manager's thread; posted events run in its context and are dropped with it.
  QObject m_eventContext;
  std::map<int, std::unique_ptr<FCHttpRequest>> m_requests;
  int m_nNextId = 100;
};
