/*
 * Parses argv into an ordered list of switches and a list of plain arguments, and turns the
 * switches back into text. Parsed and later appended switches pass through the same two Append
 * methods, so an entry without a name never gets into the list. Lookups search from the back,
 * which makes the newest entry of a name count while older ones stay in the output.
 */
#include "vennic/app/command_line.h"

namespace vennic {

CommandLine::CommandLine(int argc, const char *const *argv)
{
    InitFromArgv(argc, argv);
}

void CommandLine::InitFromArgv(int argc, const char *const *argv)
{
    *this = CommandLine();
    // The object has just been reset, so an empty or null argv leaves nothing of an earlier parse.
    if (argc <= 0 || !argv)
        return;
    // A std::string must not be built from a null pointer, hence this check and the skip in the
    // loop.
    m_program = argv[0] ? argv[0] : "";
    bool switchesEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        const std::string arg = argv[i];
        if (!switchesEnded && arg == "--") {
            switchesEnded = true;
            continue;
        }
        // Length of the dashes to strip: 2 for "--a", 1 for "-b", 0 for a plain argument. A lone
        // "-" is plain, and so is everything after "--", even a second "--".
        size_t prefix = 0;
        if (!switchesEnded && arg.size() > 2 && arg.compare(0, 2, "--") == 0)
            prefix = 2;
        else if (!switchesEnded && arg.size() > 1 && arg[0] == '-' && arg[1] != '-')
            prefix = 1;
        if (prefix == 0) {
            m_arguments.push_back(arg);
            continue;
        }
        const std::string body = arg.substr(prefix);
        const size_t eq = body.find('=');
        // Only the first "=" separates, so "c=x=y" becomes "c" and "x=y". For "--=x" the name is
        // empty and the append drops it.
        if (eq == std::string::npos)
            AppendSwitch(body);
        else
            AppendSwitchWithValue(body.substr(0, eq), body.substr(eq + 1));
    }
}

// The pointer leads into m_switches, so it is valid only until the next append or parse.
const CommandLine::Switch *CommandLine::find(const std::string &name) const
{
    for (auto it = m_switches.rbegin(); it != m_switches.rend(); ++it) {
        if (it->name == name)
            return &*it;
    }
    return nullptr;
}

bool CommandLine::HasSwitch(const std::string &name) const
{
    return find(name) != nullptr;
}

std::string CommandLine::GetSwitchValue(const std::string &name) const
{
    const Switch *s = find(name);
    return s ? s->value : std::string();
}

void CommandLine::AppendSwitch(const std::string &name)
{
    if (!name.empty())
        m_switches.push_back({name, std::string(), false});
}

void CommandLine::AppendSwitchWithValue(const std::string &name, const std::string &value)
{
    // The true flag records that a "=" was given, which keeps "--name=" apart from "--name" when
    // both have an empty value.
    if (!name.empty())
        m_switches.push_back({name, value, true});
}

std::vector<std::string> CommandLine::GetSwitchStrings() const
{
    std::vector<std::string> out;
    out.reserve(m_switches.size());
    for (const Switch &s : m_switches)
        out.push_back(s.hasValue ? "--" + s.name + "=" + s.value : "--" + s.name);
    return out;
}

}  // namespace vennic
