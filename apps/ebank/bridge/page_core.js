// The page side of every page call, run once in each document before the page's own scripts,
// with `this` the document's window and `pageTransport` the document's way to the browser
// (null where the document has none: a sub-frame of another origin than its top frame).
//
// A call of a native function sends "<requestId>_<name>" with its typed arguments and keeps
// its callback in this document's pending map until the reply of that name comes back. The
// map belongs to the document: it goes away with it, and a reply meant for an earlier
// document finds no entry here and is dropped.
'use strict';

var global = this;
var transport = pageTransport || null;

var LETTERS = 'abcdefghijklmnopqrstuvwxyz';
var ID_LENGTH = 32;
var INT32_MIN = -2147483648;
var INT32_MAX = 2147483647;

// (function name, requestId) -> callback.
var pending = new Map();

function keyOf(functionName, requestId) {
    return functionName + '\u0000' + requestId;
}

function randomWords(count) {
    var words = new Uint32Array(count);
    var crypto = global.crypto;
    if (crypto && typeof crypto.getRandomValues === 'function') {
        crypto.getRandomValues(words);
    } else {
        for (var i = 0; i < count; ++i)
            words[i] = Math.floor(Math.random() * 4294967296);
    }
    return words;
}

// 32 lower-case letters. An identifier only has to differ from those still pending here;
// other documents' replies never reach this map under this document's keys.
function newRequestId(functionName) {
    for (;;) {
        var words = randomWords(ID_LENGTH);
        var id = '';
        for (var i = 0; i < ID_LENGTH; ++i)
            id += LETTERS.charAt(words[i] % LETTERS.length);
        if (!pending.has(keyOf(functionName, id)))
            return id;
    }
}

// The typed form of one argument: ['s'|'i'|'b'|'d', value], or null for a value that is not
// sent (undefined, null, objects, arrays, functions). A double that JSON cannot carry goes
// as its text.
function typeArgument(value) {
    switch (typeof value) {
    case 'string':
        return ['s', value];
    case 'number':
        if (value >= INT32_MIN && value <= INT32_MAX && Math.floor(value) === value && !Object.is(value, -0))
            return ['i', value];
        return ['d', isFinite(value) ? value : String(value)];
    case 'boolean':
        return ['b', value];
    }
    return null;
}

// Splits a message name into its requestId and function name: the id is the 32 characters
// before a first "_" at index 32; any other name is all function name, with no id.
function splitName(name) {
    if (name.indexOf('_') === ID_LENGTH)
        return { requestId: name.slice(0, ID_LENGTH), functionName: name.slice(ID_LENGTH + 1) };
    return { requestId: '', functionName: name };
}

// A reply value as the page sees it: null, booleans, numbers and strings as they are,
// anything else (lists, dictionaries) as null.
function scriptValue(value) {
    switch (typeof value) {
    case 'boolean':
    case 'number':
    case 'string':
        return value;
    }
    return null;
}

// Copies the members of a parsed JSON object onto target, in name order, as read-only
// properties: objects and strings and numbers as they are, each array element as an object
// filled the same way; booleans and nulls are left out. Anything that is not an object has
// no members.
function copyJsonMembers(value, target) {
    if (value === null || typeof value !== 'object' || Array.isArray(value))
        return;
    Object.keys(value).sort().forEach(function (name) {
        var member = value[name];
        var converted;
        if (Array.isArray(member)) {
            converted = member.map(function (element) {
                var object = {};
                copyJsonMembers(element, object);
                return object;
            });
        } else if (member !== null && typeof member === 'object') {
            converted = {};
            copyJsonMembers(member, converted);
        } else if (typeof member === 'string' || typeof member === 'number') {
            converted = member;
        } else {
            return;
        }
        Object.defineProperty(target, name, { value: converted, writable: false, enumerable: true, configurable: true });
    });
}

function isMainFrame() {
    return !global.top || global.top === global;
}

// "onNativeMessage": hands the message's JSON text, parsed, to the main frame's
// chrome.runtime.onNativeMessage. The text is data: it is parsed, never run.
function nativeMessage(values) {
    if (!isMainFrame())
        return;
    var text = typeof values[0] === 'string' ? values[0] : '';
    var args = [];
    if (text !== '') {
        try {
            args.push(JSON.parse(text));
        } catch (e) {
            return;
        }
    }
    try {
        var runtime = global.chrome && global.chrome.runtime;
        runtime.onNativeMessage.apply(runtime, args);
    } catch (e) {
    }
}

function receive(fullName, values) {
    if (typeof fullName !== 'string')
        return;
    if (!Array.isArray(values))
        values = [];
    var parts = splitName(fullName);
    if (parts.functionName === 'onNativeMessage') {
        nativeMessage(values);
        return;
    }
    var key = keyOf(parts.functionName, parts.requestId);
    var callback = pending.get(key);
    if (!callback)
        return;
    pending.delete(key);
    var args;
    if (parts.functionName === 'sendToNativeHost') {
        args = [];
        if (values.length === 1 && typeof values[0] === 'string') {
            var object = {};
            try {
                copyJsonMembers(JSON.parse(values[0]), object);
            } catch (e) {
            }
            args.push(object);
        }
    } else {
        args = values.map(scriptValue);
    }
    try {
        callback.apply(undefined, args);
    } catch (e) {
    }
}

// A native function of the page objects: sends the call and answers true at once. Of the
// function arguments the last becomes the callback.
function nativeCall(functionName, args) {
    if (!transport)
        return true;
    var typed = [];
    var callback = null;
    for (var i = 0; i < args.length; ++i) {
        if (typeof args[i] === 'function') {
            callback = args[i];
            typed.push(null);
        } else {
            typed.push(typeArgument(args[i]));
        }
    }
    while (typed.length > 0 && typed[typed.length - 1] === null)
        typed.pop();
    var requestId = newRequestId(functionName);
    if (callback)
        pending.set(keyOf(functionName, requestId), callback);
    transport.send(requestId + '_' + functionName, typed);
    return true;
}

if (transport)
    transport.addReceiver(receive);

if (!global.hvClient)
    global.hvClient = {};
if (!global.magic)
    global.magic = {};
