#pragma once
// Start-up of the page bridge: hands the page script to the engine through KovUtil's hooks.
//
// Every document then has hvClient and magic; each call of one of their members reaches the
// browser side as a process message named "<requestId>_<member>" (see page_script.h), and the
// reply of that name resolves the member's promise in the document that made the call.

// Registers JSInjecttion as the engine's inject hook and JSInjectRelease as its release hook.
// Call before the engine starts (vennic::InitCef).
void InstallPageBridge();

// The inject hook: installs the page script (with the engine's page transport) for every page
// and sub-frame of every profile, at document creation, in the page's own world.
void JSInjecttion();

// The release hook. Pending calls live in the script of their own document and go away with
// it, so nothing is kept here to drop.
void JSInjectRelease();
