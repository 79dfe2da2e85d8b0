#include "vennic/client/archive_fetch_agent.h"

namespace vennic {

const char kArchiveFetchAgent[] = R"JS(
(function () {
  'use strict';
  if (typeof DevToolsHost === 'undefined' || typeof DevToolsAPI === 'undefined' || window.hvArchive)
    return;
  // Ids of the continue commands sent from here; lower ids belong to C++.
  let ownId = 1000000000;
  const entries = new Map();

  function toClient(kind, data) {
    console.log('hvfetch:' + JSON.stringify([kind, data]));
  }
  function send(message) {
    DevToolsHost.sendMessageToEmbedder(
        '{"id":0,"method":"dispatchProtocolMessage","params":[' + JSON.stringify(message) + ']}');
  }
  function command(method, params) {
    send(JSON.stringify({id: ++ownId, method: method, params: params}));
  }
  // A superset of what the archive provider answers: the asset prefix, the background media
  // names and the archive's entries (letter case ignored, as the archive reader does).
  function mayServe(url) {
    let parsed;
    try {
      parsed = new URL(url);
    } catch (e) {
      return false;
    }
    const names = entries.get(parsed.hostname);
    if (!names)
      return false;
    const path = parsed.pathname.substring(1);
    return path.startsWith('_hv_assets') || path.includes('client_background.mp4') ||
        path.includes('client_background.png') || names.has(path.toLowerCase());
  }

  DevToolsAPI.dispatchMessage = function (text) {
    const message = JSON.parse(text);
    if (message.method === 'Fetch.requestPaused') {
      const paused = message.params;
      const headers = paused.request.headers || {};
      if (mayServe(paused.request.url)) {
        toClient('request', {requestId: paused.requestId, url: paused.request.url,
                             range: headers.Range || headers.range || ''});
      } else {
        command('Fetch.continueRequest', {requestId: paused.requestId});
      }
    } else if (message.id !== undefined && message.id < 1000000000) {
      toClient('reply', {id: message.id, error: message.error ? String(message.error.message) : ''});
    }
  };
  window.hvArchive = {
    send: send,
    setEntries: function (lists) {
      entries.clear();
      for (const host of Object.keys(lists))
        entries.set(host, new Set(lists[host]));
    },
  };
  window.addEventListener('load', function () { toClient('ready', {}); });
})();
)JS";

}  // namespace vennic
