// The title strip of a built-in page that fills a frameless window of the client: the page's
// title, an area that moves the window ("dragWindow") and a close control. Closing asks the
// client to close this window's page ("closeClient"), which in a dialog window closes only that
// window. Escape never reaches a page: the client closes its own pages' windows on it.
(function () {
  var DRAG_START = 0, DRAG_STOP = 1, DRAG_MOVE = 2;

  function client() { return window.hvClient; }

  function closeWindow() {
    var c = client();
    if (c && typeof c.closeClient === 'function') c.closeClient();
    else window.close();
  }

  // The window's own command answers nothing: its promise is never waited for.
  function drag(state) {
    var c = client();
    if (c && typeof c.dragWindow === 'function') c.dragWindow(state);
  }

  function build() {
    var bar = document.createElement('div');
    bar.className = 'titlebar';
    bar.id = 'titlebar';
    var title = document.createElement('span');
    title.className = 'titlebar-title';
    title.textContent = document.title;
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'titlebar-close';
    close.id = 'titlebarClose';
    close.title = '关闭';
    close.setAttribute('aria-label', '关闭');
    close.textContent = '\u00d7';
    close.addEventListener('click', closeWindow);
    bar.appendChild(title);
    bar.appendChild(close);

    // The page's own content scrolls below the strip; the strip stays.
    var content = document.createElement('div');
    content.className = 'window-content';
    while (document.body.firstChild) content.appendChild(document.body.firstChild);
    document.body.appendChild(bar);
    document.body.appendChild(content);
    document.body.classList.add('framed');

    var dragging = false;
    bar.addEventListener('pointerdown', function (event) {
      if (event.button !== 0 || event.target === close) return;
      dragging = true;
      // The moves keep coming while the pointer leaves the window during a fast drag.
      try { bar.setPointerCapture(event.pointerId); } catch (e) {}
      drag(DRAG_START);
    });
    bar.addEventListener('pointermove', function () { if (dragging) drag(DRAG_MOVE); });
    function stop() {
      if (!dragging) return;
      dragging = false;
      drag(DRAG_STOP);
    }
    bar.addEventListener('pointerup', stop);
    bar.addEventListener('pointercancel', stop);
    bar.addEventListener('lostpointercapture', stop);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', build);
  else build();
})();
