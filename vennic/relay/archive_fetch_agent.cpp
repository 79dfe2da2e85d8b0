#include "vennic/relay/archive_fetch_agent.h"

namespace vennic {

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
      if (paused.responseStatusCode !== undefined || paused.responseErrorReason !== undefined) {
        toClient('answer', {requestId: paused.requestId, url: paused.request.url,
                            status: paused.responseStatusCode || 0, headers: paused.responseHeaders || []});
        return;
      }
      const headers = paused.request.headers || {};
      toClient('request', {requestId: paused.requestId, url: paused.request.url,
                           range: headers.Range || headers.range || '',
                           resourceType: paused.resourceType || '', frameId: paused.frameId || ''});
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
