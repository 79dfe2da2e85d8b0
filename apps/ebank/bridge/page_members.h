#pragma once
// The members of the two page objects, hvClient and magic, in the order the page script
// defines them. The page script is generated from this table at build time.

#include <vector>

enum class PageObject { HvClient, Magic };

// How a member answers its caller.
enum class MemberKind {
    Value,        // a promise resolved with the first value of the reply
    NoValue,      // a promise resolved with nothing when the reply comes
    Synchronous,  // true at once; no callback, no reply awaited
};

struct PageMember {
    PageObject object;
    const char *name;
    const char *parameters;  // comma-separated, in call order; empty for none
    MemberKind kind;
};

// Every definition in source order. A name defined twice keeps both rows: the script
// assigns them in order, so the later one is the one pages get.
const std::vector<PageMember> &PageMembers();

// "hvClient" or "magic".
const char *PageObjectName(PageObject object);
