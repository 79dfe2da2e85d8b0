#pragma once
// The page script that gives every document the objects hvClient and magic. Generated at
// build time from page_core.js and the member table (page_members.h).
//
// It is the body of a function run once per document with `this` the document's window and
// one argument, `pageTransport`: { send(fullName, typedArgs), addReceiver(receive) }, or null
// where the document has no way to the browser.

// UTF-8 text.
const char *PageScriptSource();
