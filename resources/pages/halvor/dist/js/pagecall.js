// Page commands of the built-in pages: each call shows its state in a status element while it
// runs and says what came of it. A call whose reply never comes is given up after a while, so
// no control stays disabled for good.
var PAGE_CALL_TIMEOUT_MS = 30000;

function setStatus(status, state, text) {
  if (!status) return;
  status.className = 'status ' + state;
  status.textContent = text;
}

// Calls hvClient[name](args...) and resolves with its reply value. While it runs, `control`
// (optional) is disabled and `status` (optional) says "处理中…". Rejects with a message for
// the user when the client has no such command or does not answer in time (timeoutMs, by
// default PAGE_CALL_TIMEOUT_MS).
function pageCall(name, args, control, status, timeoutMs) {
  if (control) control.disabled = true;
  setStatus(status, 'pending', '处理中…');
  var finish = function () { if (control) control.disabled = false; };
  return new Promise(function (resolve, reject) {
    var client = window.hvClient;
    if (!client || typeof client[name] !== 'function') {
      reject(new Error('请在Dorvan客户端中打开此页面'));
      return;
    }
    var timer = setTimeout(function () { reject(new Error('客户端没有响应，请稍后重试')); },
                           timeoutMs || PAGE_CALL_TIMEOUT_MS);
    Promise.resolve(client[name].apply(client, args || [])).then(function (value) {
      clearTimeout(timer);
      resolve(value);
    }, function () {
      clearTimeout(timer);
      reject(new Error('操作失败'));
    });
  }).then(function (value) {
    finish();
    setStatus(status, '', '');
    return value;
  }, function (error) {
    finish();
    setStatus(status, 'error', error.message);
    throw error;
  });
}

// A call whose failure is already shown in its status element.
function quietly(promise) {
  return promise.catch(function () {});
}
