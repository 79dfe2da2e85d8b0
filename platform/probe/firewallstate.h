#pragma once

#include <QByteArray>

namespace probe {

// What the machine tells of its packet filters. The rule sets are read as the filter tools
// print them; a tool that is missing or refuses (they need root) leaves its text empty.
struct FirewallSources
{
    QByteArray nftRulesetJson;   // "nft -j list ruleset"
    QByteArray iptablesSave;     // "iptables-save" and "ip6tables-save", one after the other
    QByteArray ufwConf;          // /etc/ufw/ufw.conf
    bool firewalldRunning = false;
};

// An nftables rule set filters when one of its filter base chains (a chain on a hook) holds a
// rule or drops by policy. Debian's shipped rule set, empty chains that accept, does not.
bool nftRulesetFilters(const QByteArray &json);
// An iptables rule set filters when its filter table holds a rule or a built-in chain whose
// policy is not ACCEPT. NAT and mangle tables alone do not filter.
bool iptablesFilters(const QByteArray &saveText);
// ufw is on when its configuration says ENABLED=yes.
bool ufwEnabled(const QByteArray &conf);

bool firewallActive(const FirewallSources &sources);

// Reads the sources of this machine; each tool is waited for at most a few seconds.
FirewallSources readFirewallSources();

}  // namespace probe
