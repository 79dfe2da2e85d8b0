#pragma once
// A process command line as Chromium reads it: the program, then switches ("--name" or
// "--name=value"; a single "-" is accepted too) and other arguments. A "--" ends the
// switches. Switches keep their order, repeats included; a lookup sees the last one.

#include <string>
#include <vector>

namespace vennic {

class CommandLine {
public:
    CommandLine() = default;
    CommandLine(int argc, const char *const *argv);

    void InitFromArgv(int argc, const char *const *argv);

    std::string GetProgram() const { return m_program; }
    bool HasSwitches() const { return !m_switches.empty(); }
    bool HasSwitch(const std::string &name) const;
    // Empty when the switch is absent or has no value.
    std::string GetSwitchValue(const std::string &name) const;
    void AppendSwitch(const std::string &name);
    // Also with an empty value, which is written "--name=".
    void AppendSwitchWithValue(const std::string &name, const std::string &value);

    // Every switch in order, as "--name" or "--name=value".
    std::vector<std::string> GetSwitchStrings() const;
    std::vector<std::string> GetArguments() const { return m_arguments; }

private:
    struct Switch {
        std::string name;
        std::string value;
        bool hasValue = false;
    };
    const Switch *find(const std::string &name) const;

    std::string m_program;
    std::vector<Switch> m_switches;
    std::vector<std::string> m_arguments;
};

}  // namespace vennic
