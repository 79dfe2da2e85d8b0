#include "vennic/messaging/request_wrapper_script.h"

namespace vennic {

// Runs inside the page transport's wrapper (`this` the window, `pageTransport` the document's
// way to the browser side), before the page's own scripts. %1 is the name of the hooks object
// on the page's channel.
//
// Only asynchronous XMLHttpRequests and fetches with the method POST, PUT or DELETE wait for
// the browser side; every other request goes through the engine's own functions at once.
// A selected request leaves once the header hook has answered; one the browser side marks
// for the body filter (it returns a ticket) runs on an inner XMLHttpRequest or fetch whose
// body the filter sees whole, and the page hears of it only once the filter answered.
// The page keeps its view of both interfaces: the wrappers carry the engine's names and
// lengths, print as native code and throw what the engine throws.
const char kRequestWrapperScript[] = R"JS(
'use strict';
var global = this;
if (!pageTransport || typeof global.XMLHttpRequest !== 'function')
    return;

var HOOKS = '%1';
var BODY_METHODS = ['POST', 'PUT', 'DELETE'];
var NORMALISED_METHODS = ['DELETE', 'GET', 'HEAD', 'OPTIONS', 'POST', 'PUT'];
var NULL_BODY_STATUSES = [101, 204, 205, 304];

var apply = Reflect.apply;
var construct = Reflect.construct;
var defineProperty = Object.defineProperty;
var getDescriptor = Object.getOwnPropertyDescriptor;
var PromiseCtor = Promise;
var Uint8ArrayCtor = Uint8Array;
var fromCharCode = String.fromCharCode;
var btoa = global.btoa.bind(global);
var atob = global.atob.bind(global);
var ResponseCtor = global.Response;
var RequestCtor = global.Request;
var EventCtor = global.Event;
var ProgressEventCtor = global.ProgressEvent;
var dispatchEvent = EventTarget.prototype.dispatchEvent;
var addEventListener = EventTarget.prototype.addEventListener;

// ---- Wrappers that look like the engine's own ----------------------------------------------

var originals = new WeakMap();
var functionToString = Function.prototype.toString;

function asNative(wrapper, original) {
    originals.set(wrapper, original);
    return wrapper;
}

function replaceMethod(target, name, wrapper) {
    var descriptor = getDescriptor(target, name);
    descriptor.value = asNative(wrapper, descriptor.value);
    defineProperty(target, name, descriptor);
}

function replaceGetter(target, name, wrapper) {
    var descriptor = getDescriptor(target, name);
    descriptor.get = asNative(wrapper, descriptor.get);
    defineProperty(target, name, descriptor);
}

function originalGetter(target, name) {
    return getDescriptor(target, name).get;
}

replaceMethod(Function.prototype, 'toString', {
    toString() {
        var original = originals.get(this);
        return apply(functionToString, original === undefined ? this : original, []);
    }
}.toString);

function invalidState(operation) {
    return new DOMException("Failed to execute '" + operation + "' on 'XMLHttpRequest': " +
                            "The object's state must be OPENED.", 'InvalidStateError');
}

function upperMethod(method) {
    var upper = String(method).toUpperCase();
    return NORMALISED_METHODS.indexOf(upper) >= 0 ? upper : String(method);
}

function withoutFragment(url) {
    var at = url.indexOf('#');
    return at < 0 ? url : url.slice(0, at);
}

// ---- The browser side ----------------------------------------------------------------------

function toBase64(bytes) {
    var text = '';
    for (var at = 0; at < bytes.length; at += 0x8000)
        text += apply(fromCharCode, null, bytes.subarray(at, at + 0x8000));
    return btoa(text);
}

function fromBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8ArrayCtor(binary.length);
    for (var i = 0; i < binary.length; ++i)
        bytes[i] = binary.charCodeAt(i);
    return bytes;
}

// Resolves with the hook's answer, or null when the browser side has no hooks for the page.
function ask(name, args) {
    return new PromiseCtor(function (resolve) {
        pageTransport.object(HOOKS, function (hooks) {
            if (!hooks || typeof hooks[name] !== 'function')
                resolve(null);
            else
                apply(hooks[name], hooks, args.concat([resolve]));
        });
    });
}

// The header hook's question: method, URL, [name, value] pairs and the body as base64. The
// answer holds `use` (take `headers`) and `ticket` (non-empty: the body filter wants the
// response).
function askHeaderHook(method, url, headers, bytes) {
    return ask('beforeLoad', [method, withoutFragment(url), headers, toBase64(bytes)]);
}

// A question's request has ended, or will never leave: its answer can serve no other request.
function settle(answer) {
    if (answer && answer.question)
        ask('settled', [answer.question]);
}

// The response's body as the filter left it.
function askBodyFilter(ticket, status, statusText, url, headerText, bytes) {
    return ask('filterResponse', [ticket, status, statusText, url, headerText, toBase64(bytes)])
        .then(function (answer) {
            return answer && typeof answer.body === 'string' ? fromBase64(answer.body) : bytes;
        });
}

var encoder = new TextEncoder();

// The bytes and implied content type of a body as the engine would send it. Text and byte
// bodies, by far the most common, are encoded at once; the others take the engine's own
// (asynchronous) reading.
function encodeBody(body) {
    if (body === null || body === undefined)
        return { bytes: new Uint8ArrayCtor(0), type: null };
    if (typeof body === 'string')
        return { bytes: encoder.encode(body), type: 'text/plain;charset=UTF-8' };
    if (body instanceof URLSearchParams)
        return { bytes: encoder.encode(body.toString()), type: 'application/x-www-form-urlencoded;charset=UTF-8' };
    if (body instanceof ArrayBuffer)
        return { bytes: new Uint8ArrayCtor(body.slice(0)), type: null };
    if (ArrayBuffer.isView(body))
        return { bytes: new Uint8ArrayCtor(body.buffer.slice(body.byteOffset, body.byteOffset + body.byteLength)),
                 type: null };
    var source = body;
    var type = null;
    if (typeof Document === 'function' && body instanceof Document) {
        source = new XMLSerializer().serializeToString(body);
        type = body instanceof HTMLDocument ? 'text/html;charset=UTF-8' : 'application/xml;charset=UTF-8';
    }
    var response = new ResponseCtor(source);
    type = type || response.headers.get('content-type');
    return response.arrayBuffer().then(function (buffer) {
        return { bytes: new Uint8ArrayCtor(buffer), type: type };
    });
}

function hasHeader(headers, lowerName) {
    for (var i = 0; i < headers.length; ++i) {
        if (String(headers[i][0]).toLowerCase() === lowerName)
            return true;
    }
    return false;
}

// ---- XMLHttpRequest ------------------------------------------------------------------------

var XHR = global.XMLHttpRequest;
var proto = XHR.prototype;
var xhrOpen = proto.open;
var xhrSend = proto.send;
var xhrAbort = proto.abort;
var xhrSetRequestHeader = proto.setRequestHeader;
var xhrGetResponseHeader = proto.getResponseHeader;
var xhrGetAllResponseHeaders = proto.getAllResponseHeaders;
var xhrOverrideMimeType = proto.overrideMimeType;
var xhrResponseType = originalGetter(proto, 'responseType');
var xhrWithCredentials = originalGetter(proto, 'withCredentials');
var xhrTimeout = originalGetter(proto, 'timeout');
var xhrUpload = originalGetter(proto, 'upload');
var xhrReadyState = originalGetter(proto, 'readyState');
var xhrGet = {
    readyState: xhrReadyState,
    status: originalGetter(proto, 'status'),
    statusText: originalGetter(proto, 'statusText'),
    responseURL: originalGetter(proto, 'responseURL'),
    response: originalGetter(proto, 'response'),
    responseText: originalGetter(proto, 'responseText'),
    responseXML: originalGetter(proto, 'responseXML')
};
var UPLOAD_EVENTS = ['loadstart', 'progress', 'abort', 'error', 'timeout', 'load', 'loadend'];

// Per selected request object: {method, url, openArgs, headers, body, sent, started, generation,
// shadow}. Requests not selected have no entry and pass straight through.
var requests = new WeakMap();
var mimeOverrides = new WeakMap();
var checker = null;
var checkedHeaders = 0;

// Checks a header as the engine does (same exceptions) on an unsent request of our own.
function checkHeader(name, value) {
    if (!checker || checkedHeaders > 64) {
        checker = construct(XHR, []);
        apply(xhrOpen, checker, ['POST', 'data:,']);
        checkedHeaders = 0;
    }
    ++checkedHeaders;
    apply(xhrSetRequestHeader, checker, [name, value]);
}

function fire(target, type, loaded, total) {
    var event = loaded === undefined ? new EventCtor(type)
        : new ProgressEventCtor(type, { lengthComputable: total > 0, loaded: loaded, total: total });
    apply(dispatchEvent, target, [event]);
}

replaceMethod(proto, 'open', {
    open(method, url) {
        var state = requests.get(this);
        if (state) {
            ++state.generation;
            closeShadow(state);
        }
        var result = apply(xhrOpen, this, arguments);
        var normalised = upperMethod(method);
        var async = arguments.length < 3 || !!arguments[2];
        if (!async || BODY_METHODS.indexOf(normalised) < 0) {
            requests.delete(this);
            return result;
        }
        var openArgs = Array.prototype.slice.call(arguments);
        openArgs[0] = normalised;
        requests.set(this, {
            method: normalised,
            url: new URL(String(url), document.baseURI).href,
            openArgs: openArgs,
            headers: [],
            sent: false,
            started: false,
            generation: state ? state.generation : 0,
            shadow: null
        });
        return result;
    }
}.open);

replaceMethod(proto, 'setRequestHeader', {
    setRequestHeader(name, value) {
        var state = requests.get(this);
        if (!state || arguments.length < 2)
            return apply(xhrSetRequestHeader, this, arguments);
        if (state.sent)
            throw invalidState('setRequestHeader');
        checkHeader(name, value);
        state.headers.push([String(name), String(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, '')]);
    }
}.setRequestHeader);

replaceMethod(proto, 'overrideMimeType', {
    overrideMimeType(mime) {
        var result = apply(xhrOverrideMimeType, this, arguments);
        mimeOverrides.set(this, String(mime));
        return result;
    }
}.overrideMimeType);

replaceMethod(proto, 'send', {
    send() {
        var state = requests.get(this);
        if (!state || apply(xhrReadyState, this, []) !== 1 && !state.sent)
            return apply(xhrSend, this, arguments);
        if (state.sent)
            throw invalidState('send');
        var xhr = this;
        var body = arguments.length ? arguments[0] : null;
        var generation = state.generation;
        state.sent = true;
        state.body = body;
        PromiseCtor.resolve().then(function () {
            return encodeBody(body);
        }).then(function (encoded) {
            if (state.generation !== generation)
                return null;
            var headers = state.headers;
            if (encoded.type && !hasHeader(headers, 'content-type'))
                headers = headers.concat([['Content-Type', encoded.type]]);
            return askHeaderHook(state.method, state.url, headers, encoded.bytes).then(function (answer) {
                if (state.generation !== generation || state.started) {
                    settle(answer);
                    return;
                }
                state.started = true;
                var use = !!(answer && answer.use);
                var finalHeaders = use ? answer.headers : state.headers;
                var finalBody = use && body !== null && body !== undefined ? encoded.bytes : body;
                if (answer && answer.ticket) {
                    startShadow(xhr, state, finalHeaders, finalBody, answer);
                } else {
                    apply(addEventListener, xhr, ['loadend', function () { settle(answer); }, { once: true }]);
                    sendNow(xhr, finalHeaders, finalBody);
                }
            });
        }).catch(function () {
            // A body the engine cannot read either: let the engine report it.
            if (state.generation === generation && !state.started) {
                state.started = true;
                sendNow(xhr, state.headers, body);
            }
        });
    }
}.send);

// A header the engine refuses (as the delegate may have written it) is left out, as the
// engine leaves out those it forbids.
function setHeaders(xhr, headers) {
    for (var i = 0; i < headers.length; ++i) {
        try {
            apply(xhrSetRequestHeader, xhr, [headers[i][0], headers[i][1]]);
        } catch (e) {
        }
    }
}

function sendNow(xhr, headers, body) {
    setHeaders(xhr, headers);
    apply(xhrSend, xhr, [body]);
}

replaceMethod(proto, 'abort', {
    abort() {
        var state = requests.get(this);
        if (state && state.sent && !state.started) {
            // Still waiting for the hook: the request ends as an aborted one ends, with the
            // engine's own events.
            ++state.generation;
            state.started = true;
            sendNow(this, state.headers, state.body);
            return apply(xhrAbort, this, []);
        }
        if (state && state.shadow)
            return abortShadow(this, state.shadow);
        return apply(xhrAbort, this, arguments);
    }
}.abort);

// ---- Requests whose body the filter sees ---------------------------------------------------
// The page's object never sends; an inner request does, and the page's object shows the
// inner one's outcome with the filtered body.

function startShadow(xhr, state, headers, body, answer) {
    var ticket = answer.ticket;
    var inner = construct(XHR, []);
    var shadow = { inner: inner, readyState: 1, failed: false, closed: false, uploadDone: false,
                   bytes: null, text: undefined, value: undefined, hasValue: false };
    state.shadow = shadow;
    apply(xhrOpen, inner, state.openArgs);
    inner.responseType = 'arraybuffer';
    inner.withCredentials = apply(xhrWithCredentials, xhr, []);
    inner.timeout = apply(xhrTimeout, xhr, []);
    setHeaders(inner, headers);

    var pageUpload = apply(xhrUpload, xhr, []);
    var innerUpload = apply(xhrUpload, inner, []);
    UPLOAD_EVENTS.forEach(function (type) {
        apply(addEventListener, innerUpload, [type, function (event) {
            if (shadow.closed)
                return;
            if (type === 'loadend')
                shadow.uploadDone = true;
            fire(pageUpload, type, event.loaded, event.total);
        }]);
    });
    apply(addEventListener, inner, ['loadend', function () { settle(answer); }]);
    apply(addEventListener, inner, ['readystatechange', function () {
        // A failed request: the page's object is done at once, as the engine's would be.
        if (!shadow.closed && apply(xhrReadyState, inner, []) === 4 && inner.status === 0) {
            shadow.failed = true;
            setShadowState(xhr, shadow, 4);
        }
    }]);
    ['error', 'timeout', 'abort'].forEach(function (type) {
        apply(addEventListener, inner, [type, function () {
            if (shadow.closed)
                return;
            shadow.closed = true;
            fire(xhr, type, 0, 0);
            fire(xhr, 'loadend', 0, 0);
        }]);
    });
    apply(addEventListener, inner, ['load', function () {
        if (shadow.closed)
            return;
        var bytes = new Uint8ArrayCtor(inner.response || new ArrayBuffer(0));
        askBodyFilter(ticket, inner.status, inner.statusText, inner.responseURL,
                      apply(xhrGetAllResponseHeaders, inner, []), bytes).then(function (filtered) {
            if (shadow.closed)
                return;
            shadow.closed = true;
            shadow.bytes = filtered;
            var n = filtered.length;
            if (!setShadowState(xhr, shadow, 2) || !setShadowState(xhr, shadow, 3))
                return;
            fire(xhr, 'progress', n, n);
            if (state.shadow !== shadow || !setShadowState(xhr, shadow, 4))
                return;
            fire(xhr, 'load', n, n);
            if (state.shadow === shadow && shadow.readyState === 4)
                fire(xhr, 'loadend', n, n);
        });
    }]);

    fire(xhr, 'loadstart', 0, 0);
    apply(xhrSend, inner, [body]);
}

// False when a listener reopened or aborted the request meanwhile.
function setShadowState(xhr, shadow, readyState) {
    shadow.readyState = readyState;
    fire(xhr, 'readystatechange');
    var state = requests.get(xhr);
    return !!state && state.shadow === shadow && shadow.readyState === readyState && !shadow.aborted;
}

function closeShadow(state) {
    var shadow = state.shadow;
    state.shadow = null;
    if (shadow && !shadow.closed) {
        shadow.closed = true;
        apply(xhrAbort, shadow.inner, []);
    }
}

// As the engine's abort(): a request under way ends as aborted, a finished one is unsent.
function abortShadow(xhr, shadow) {
    var readyState = shadow.readyState;
    if (!shadow.closed) {
        shadow.closed = true;
        apply(xhrAbort, shadow.inner, []);
    }
    shadow.aborted = true;
    shadow.failed = true;
    shadow.bytes = null;
    if (readyState >= 1 && readyState <= 3) {
        shadow.readyState = 4;
        fire(xhr, 'readystatechange');
        if (!shadow.uploadDone) {
            var upload = apply(xhrUpload, xhr, []);
            fire(upload, 'abort', 0, 0);
            fire(upload, 'loadend', 0, 0);
        }
        fire(xhr, 'abort', 0, 0);
        fire(xhr, 'loadend', 0, 0);
    }
    if (shadow.readyState === 4)
        shadow.readyState = 0;
}

function shadowOf(xhr) {
    var state = requests.get(xhr);
    return state ? state.shadow : null;
}

function charsetOf(mime) {
    var match = /;\s*charset\s*=\s*"?([^";\s]+)/i.exec(mime || '');
    return match ? match[1] : 'utf-8';
}

function mimeOf(xhr, shadow) {
    return mimeOverrides.get(xhr) || apply(xhrGetResponseHeader, shadow.inner, ['content-type']) || '';
}

function shadowText(xhr, shadow) {
    if (shadow.text === undefined) {
        var decoder;
        try {
            decoder = new TextDecoder(charsetOf(mimeOf(xhr, shadow)));
        } catch (e) {
            decoder = new TextDecoder('utf-8');
        }
        shadow.text = decoder.decode(shadow.bytes);
    }
    return shadow.text;
}

function shadowDocument(xhr, shadow, htmlToo) {
    var essence = mimeOf(xhr, shadow).split(';')[0].trim().toLowerCase();
    var xml = essence === 'text/xml' || essence === 'application/xml' || /\+xml$/.test(essence);
    if (!xml && !(htmlToo && essence === 'text/html'))
        return null;
    var parsed = new DOMParser().parseFromString(shadowText(xhr, shadow), xml ? 'application/xml' : 'text/html');
    return xml && parsed.getElementsByTagName('parsererror').length ? null : parsed;
}

function shadowResponse(xhr, shadow) {
    var type = apply(xhrResponseType, xhr, []);
    var ok = !shadow.failed && shadow.bytes !== null;
    if (type === '' || type === 'text')
        return ok && shadow.readyState >= 3 ? shadowText(xhr, shadow) : '';
    if (!ok || shadow.readyState !== 4)
        return null;
    if (!shadow.hasValue) {
        shadow.hasValue = true;
        if (type === 'arraybuffer') {
            shadow.value = shadow.bytes.slice().buffer;
        } else if (type === 'blob') {
            shadow.value = new Blob([shadow.bytes], { type: mimeOf(xhr, shadow) });
        } else if (type === 'json') {
            try {
                shadow.value = JSON.parse(new TextDecoder('utf-8').decode(shadow.bytes));
            } catch (e) {
                shadow.value = null;
            }
        } else {
            shadow.value = shadowDocument(xhr, shadow, true);
        }
    }
    return shadow.value;
}

var shadowGetters = {
    get readyState() {
        var shadow = shadowOf(this);
        return shadow ? shadow.readyState : apply(xhrGet.readyState, this, []);
    },
    get status() {
        var shadow = shadowOf(this);
        if (!shadow)
            return apply(xhrGet.status, this, []);
        return shadow.failed || shadow.readyState < 2 ? 0 : shadow.inner.status;
    },
    get statusText() {
        var shadow = shadowOf(this);
        if (!shadow)
            return apply(xhrGet.statusText, this, []);
        return shadow.failed || shadow.readyState < 2 ? '' : shadow.inner.statusText;
    },
    get responseURL() {
        var shadow = shadowOf(this);
        if (!shadow)
            return apply(xhrGet.responseURL, this, []);
        return shadow.failed || shadow.readyState < 2 ? '' : shadow.inner.responseURL;
    },
    get response() {
        var shadow = shadowOf(this);
        return shadow ? shadowResponse(this, shadow) : apply(xhrGet.response, this, []);
    },
    get responseText() {
        var shadow = shadowOf(this);
        var type = shadow && apply(xhrResponseType, this, []);
        if (!shadow || (type !== '' && type !== 'text'))
            return apply(xhrGet.responseText, this, []);
        return shadowResponse(this, shadow);
    },
    get responseXML() {
        var shadow = shadowOf(this);
        var type = shadow && apply(xhrResponseType, this, []);
        if (!shadow || (type !== '' && type !== 'document'))
            return apply(xhrGet.responseXML, this, []);
        if (shadow.failed || shadow.bytes === null || shadow.readyState !== 4)
            return null;
        return type === 'document' ? shadowResponse(this, shadow) : shadowDocument(this, shadow, false);
    }
};
Object.keys(xhrGet).forEach(function (name) {
    replaceGetter(proto, name, getDescriptor(shadowGetters, name).get);
});

replaceMethod(proto, 'getResponseHeader', {
    getResponseHeader(name) {
        var shadow = shadowOf(this);
        if (!shadow || arguments.length < 1)
            return apply(xhrGetResponseHeader, this, arguments);
        return shadow.failed || shadow.readyState < 2 ? null : apply(xhrGetResponseHeader, shadow.inner, [name]);
    }
}.getResponseHeader);

replaceMethod(proto, 'getAllResponseHeaders', {
    getAllResponseHeaders() {
        var shadow = shadowOf(this);
        if (!shadow)
            return apply(xhrGetAllResponseHeaders, this, arguments);
        return shadow.failed || shadow.readyState < 2 ? '' : apply(xhrGetAllResponseHeaders, shadow.inner, []);
    }
}.getAllResponseHeaders);

// ---- Form posts ----------------------------------------------------------------------------
// A form post is a navigation: it does not wait, and the page sets none of its headers. What
// the page can see of it, its fields, goes to the browser side before the navigation leaves,
// for the request policy to give the header hook (URL-encoded and plain-text forms; a
// multipart form's files cannot be read in time, so it goes without).

var FormDataCtor = global.FormData;
var formSubmit = HTMLFormElement.prototype.submit;

// Read through the prototypes: a field named "action" or "method" hides the form's own.
// name is the form's property, override the submitter's (formMethod, ...).
function formAttribute(form, submitter, name, override) {
    if (submitter && submitter.hasAttribute(override.toLowerCase())) {
        var submitterProto = submitter instanceof HTMLInputElement ? HTMLInputElement.prototype
                                                                   : HTMLButtonElement.prototype;
        return apply(originalGetter(submitterProto, override), submitter, []);
    }
    return apply(originalGetter(HTMLFormElement.prototype, name), form, []);
}

function noteFormPost(form, submitter) {
    if (String(formAttribute(form, submitter, 'method', 'formMethod')).toUpperCase() !== 'POST')
        return;
    var type = formAttribute(form, submitter, 'enctype', 'formEnctype');
    if (type !== 'application/x-www-form-urlencoded' && type !== 'text/plain')
        return;
    var data = new FormDataCtor(form);
    if (submitter && submitter.name)
        data.append(submitter.name, submitter.value);
    var body = '';
    data.forEach(function (value, name) {
        var text = typeof value === 'string' ? value : value.name;
        if (type === 'text/plain')
            body += name + '=' + text + '\r\n';
        else
            body += (body ? '&' : '') + new URLSearchParams([[name, text]]).toString();
    });
    ask('formPost', [withoutFragment(formAttribute(form, submitter, 'action', 'formAction')), type, body]);
}

apply(addEventListener, global, ['submit', function (event) {
    if (!event.defaultPrevented && event.target instanceof HTMLFormElement)
        noteFormPost(event.target, event.submitter || null);
}]);

replaceMethod(HTMLFormElement.prototype, 'submit', {
    submit() {
        if (this instanceof HTMLFormElement)
            noteFormPost(this, null);
        return apply(formSubmit, this, arguments);
    }
}.submit);

// ---- fetch ---------------------------------------------------------------------------------

var originalFetch = global.fetch;
if (typeof originalFetch !== 'function' || typeof RequestCtor !== 'function')
    return;

var responseFacts = new WeakMap();
var responseProto = ResponseCtor.prototype;
['url', 'type', 'redirected'].forEach(function (name) {
    var original = originalGetter(responseProto, name);
    var wrappers = {
        get url() { var facts = responseFacts.get(this); return facts ? facts.url : apply(original, this, []); },
        get type() { var facts = responseFacts.get(this); return facts ? facts.type : apply(original, this, []); },
        get redirected() {
            var facts = responseFacts.get(this);
            return facts ? facts.redirected : apply(original, this, []);
        }
    };
    replaceGetter(responseProto, name, getDescriptor(wrappers, name).get);
});
var responseClone = responseProto.clone;
replaceMethod(responseProto, 'clone', {
    clone() {
        var copy = apply(responseClone, this, arguments);
        var facts = responseFacts.get(this);
        if (facts)
            responseFacts.set(copy, facts);
        return copy;
    }
}.clone);

function fetchMethod(input, init) {
    var method = 'GET';
    if (init !== undefined && init !== null && typeof init === 'object' && init.method !== undefined)
        method = String(init.method);
    else if (input instanceof RequestCtor)
        method = input.method;
    method = upperMethod(method);
    return BODY_METHODS.indexOf(method) >= 0 ? method : null;
}

function abortError() {
    return new DOMException('The user aborted a request.', 'AbortError');
}

function headerPairs(headers) {
    var pairs = [];
    headers.forEach(function (value, name) {
        pairs.push([name, value]);
    });
    return pairs;
}

function headerText(headers) {
    var text = '';
    headers.forEach(function (value, name) {
        text += name + ': ' + value + '\r\n';
    });
    return text;
}

function filteredResponse(response, bytes) {
    var body = NULL_BODY_STATUSES.indexOf(response.status) >= 0 ? null : bytes;
    var copy = new ResponseCtor(body, { status: response.status, statusText: response.statusText,
                                        headers: response.headers });
    responseFacts.set(copy, { url: response.url, type: response.type, redirected: response.redirected });
    return copy;
}

replaceMethod(global, 'fetch', {
    fetch(input) {
        var init = arguments.length > 1 ? arguments[1] : undefined;
        if (!fetchMethod(input, init))
            return apply(originalFetch, this, arguments);
        var self = this;
        return new PromiseCtor(function (resolve, reject) {
            var request = new RequestCtor(input, init);
            var signal = request.signal;
            if (signal.aborted) {
                resolve(apply(originalFetch, self, [request]));
                return;
            }
            // Aborted before the page has its response: rejected at once, whichever step is
            // under way (a promise settles once, so a later answer changes nothing).
            apply(addEventListener, signal, ['abort', function () {
                reject(abortError());
            }]);
            request.clone().arrayBuffer().then(function (buffer) {
                return askHeaderHook(request.method, request.url, headerPairs(request.headers),
                                     new Uint8ArrayCtor(buffer));
            }).then(function (answer) {
                if (signal.aborted) {
                    settle(answer);
                    throw abortError();
                }
                var outgoing = answer && answer.use ? new RequestCtor(request, { headers: answer.headers }) : request;
                var sent = apply(originalFetch, self, [outgoing]);
                var settled = function () { settle(answer); };
                sent.then(settled, settled);
                if (!answer || !answer.ticket)
                    return sent;
                return sent.then(function (response) {
                    return response.arrayBuffer().then(function (buffer) {
                        return askBodyFilter(answer.ticket, response.status, response.statusText, response.url,
                                             headerText(response.headers), new Uint8ArrayCtor(buffer));
                    }).then(function (bytes) {
                        return filteredResponse(response, bytes);
                    });
                });
            }).then(resolve, reject);
        });
    }
}.fetch);
)JS";

}  // namespace vennic
