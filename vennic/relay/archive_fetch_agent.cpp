/*
 * Holds the JavaScript that carries messages both ways between C++ and the DevTools protocol.
 * Protocol messages enter through DevToolsAPI.dispatchMessage, are cut down to the fields C++ uses
 * and leave as console lines. Commands come in through hvArchive.send, which wraps them for the
 * embedder. The awaited set joins the two directions by message id.
 */
#include "vennic/relay/archive_fetch_agent.h"

namespace vennic {

// A paused request with a status or an error reason has reached its response and goes out as
// "answer", with status -1 if it has only an error; otherwise it is a "request". An id enters
// awaited before its command is sent, so the reply cannot come too early, and leaves with the
// first reply: after send(message, 7), one reply with id 7 is passed on and a second is dropped,
// as are replies to commands sent with 0.
const char kArchiveFetchAgent[] = R"JS(
(function () {
  'use strict';
  if (typeof DevToolsHost === 'undefined' || typeof DevToolsAPI === 'undefined' || window.hvArchive)
    return;
  function toClient(kind, data) {
    console.log('hvfetch:' + JSON.stringify([kind, data]));
  }
  // Ids of the commands whose replies C++ waits for.
  const awaited = new Set();

  function send(message, replyId) {
    if (replyId)
      awaited.add(replyId);
    DevToolsHost.sendMessageToEmbedder(
        '{"id":0,"method":"dispatchProtocolMessage","params":[' + JSON.stringify(message) + ']}');
  }
  DevToolsAPI.dispatchMessage = function (text) {
    const message = JSON.parse(text);
    if (message.method === 'Fetch.requestPaused') {
      const paused = message.params;
      // networkId: the navigation's id, which names the document it commits.
      const common = {requestId: paused.requestId, url: paused.request.url, networkId: paused.networkId || '',
                      frameId: paused.frameId || '', resourceType: paused.resourceType || ''};
      if (paused.responseStatusCode !== undefined || paused.responseErrorReason !== undefined) {
        common.status = paused.responseStatusCode === undefined ? -1 : paused.responseStatusCode;
        common.error = paused.responseErrorReason || '';
        common.headers = paused.responseHeaders || [];
        toClient('answer', common);
        return;
      }
      const headers = paused.request.headers || {};
      common.range = headers.Range || headers.range || '';
      toClient('request', common);
    } else if (message.method === 'Page.frameNavigated') {
      const frame = message.params.frame;
      toClient('committed', {frameId: frame.id, mainFrame: !frame.parentId, loaderId: frame.loaderId,
                             url: frame.url, origin: frame.securityOrigin || ''});
    } else if (message.method === 'Page.frameDetached') {
      toClient('detached', {frameId: message.params.frameId});
    } else if (message.id !== undefined && awaited.delete(message.id)) {
      toClient('reply', {id: message.id, error: message.error ? String(message.error.message) : '',
                         result: message.result || {}});
    }
  };
  window.hvArchive = {send: send};
  // Ready as soon as the document exists: C++ repeats its first command until the engine,
  // which attaches the companion meanwhile, answers it; the load only says so again.
  toClient('ready', {});
  window.addEventListener('load', function () { toClient('ready', {}); });
})();
)JS";

}  // namespace vennic
