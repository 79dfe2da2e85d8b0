/*
 * Checks role selection, switch assembly, cookie schemes, renderer hooks and command line parsing
 * on made-up arguments, without starting the engine. InitCefApp is used since it only builds the
 * application object, whereas InitCef would also change the environment. KovUtil's switch list and
 * hooks are shared by all tests in the process, so the checks of their initial state come before
 * the calls that fill them.
 */
#include "vennic/app/client_app.h"
#include "vennic/app/client_app_browser.h"
#include "vennic/app/client_app_other.h"
#include "vennic/app/client_app_renderer.h"
#include "vennic/app/command_line.h"
#include "vennic/app/init_cef.h"
#include "vennic/app/kov_util.h"

#include <gtest/gtest.h>

using namespace vennic;

namespace {

// Puts a program path in front, since CommandLine takes the first entry as the program and would
// otherwise swallow the first switch. The pointers refer to the strings in args and end with this
// call; the returned object has its own copies of the text.
CommandLine commandLineOf(std::vector<std::string> args)
{
    args.insert(args.begin(), "/opt/halvor/DorvanBank2");
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    return CommandLine(static_cast<int>(argv.size()), argv.data());
}

// Starts from a line without switches, so the result is exactly what ClientAppBrowser appended. A
// new line for each call keeps earlier results from adding up.
std::vector<std::string> browserSwitches()
{
    CommandLine commandLine = commandLineOf({});
    ClientAppBrowser().OnBeforeCommandLineProcessing("", commandLine);
    return commandLine.GetSwitchStrings();
}

// Spelled out apart from FixedSwitches, so a changed name or order there makes the comparison
// fail.
const std::vector<std::string> kFixed = {
    "--enable-print-preview", "--process-per-site",     "--enable-caret-browsing",   "--auto-positioned-ime-window",
    "--enable-media-stream",  "--enable-npapi",         "--allow-outdated-plugins", "--always-authorize-plugins",
};

}  // namespace

TEST(ClientAppTest, ProcessTypeByTypeSwitch)
{
    // The edge cases are "Renderer" (the match is case-sensitive), "--type=" (present but empty,
    // hence 3) and a "--type=renderer" behind "--", which is a plain argument and leaves the
    // process a browser.
    const struct {
        std::vector<std::string> args;
        int type;
        const char *kind;
    } cases[] = {
        {{}, 0, "browser"},
        {{"--no-sandbox", "page.html"}, 0, "browser"},
        {{"--type=renderer"}, 1, "renderer"},
        {{"--type=zygote"}, 1, "renderer"},
        {{"--type=Renderer"}, 3, "other"},
        {{"--type=gpu-process"}, 3, "other"},
        {{"--type=utility", "--utility-sub-type=network.mojom.NetworkService"}, 3, "other"},
        {{"--type="}, 3, "other"},
        {{"--", "--type=renderer"}, 0, "browser"},
    };
    for (const auto &c : cases) {
        const CommandLine commandLine = commandLineOf(c.args);
        EXPECT_EQ(ClientApp::GetProcessType(commandLine), c.type) << testing::PrintToString(c.args);

        std::vector<std::string> args = c.args;
        // InitCefApp takes writable char pointers, so each case gets its own strings. They must
        // not be changed once argv points into them.
        args.insert(args.begin(), "DorvanBank2");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        std::shared_ptr<ClientApp> app;
        InitCefApp(app, static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(app);
        // The base class answers null from both handler getters, so the one that answers reveals
        // the role. ClientAppOther overrides neither and is recognised by its type.
        const std::string kind = app->GetBrowserProcessHandler()    ? "browser"
                                 : app->GetRenderProcessHandler()   ? "renderer"
                                 : dynamic_cast<ClientAppOther *>(app.get()) ? "other"
                                                                             : "?";
        EXPECT_EQ(kind, c.kind) << testing::PrintToString(c.args);
    }
}

// One test, as the switch list only grows within a process.
TEST(ClientAppTest, BrowserSwitchListAssembly)
{
    // The baseline has to be taken before the first AddToCommandLineSwitch, as added entries
    // cannot be taken back.
    EXPECT_EQ(browserSwitches(), kFixed);

    KovUtil::AddToCommandLineSwitch("use-mock-keychain");
    KovUtil::AddToCommandLineSwitch("name=value");
    KovUtil::AddToCommandLineSwitch("empty-value=");
    KovUtil::AddToCommandLineSwitch("a=b=c");
    KovUtil::AddToCommandLineSwitch("==");
    KovUtil::AddToCommandLineSwitch("use-mock-keychain");
    KovUtil::AddToCommandLineSwitch("proxy-bypass-list=<local>;*.test");

    // Five of the seven entries remain: "a=b=c" and "==" drop out, while the repeated
    // "use-mock-keychain" stays because appending does not look for duplicates.
    std::vector<std::string> expected = kFixed;
    expected.insert(expected.end(), {"--use-mock-keychain", "--name=value", "--empty-value=", "--use-mock-keychain",
                                     "--proxy-bypass-list=<local>;*.test"});
    EXPECT_EQ(browserSwitches(), expected);

    // Other roles and other application objects add nothing.
    CommandLine renderer = commandLineOf({"--type=renderer"});
    // The non-empty process type makes the method return at once, so only the switch given above
    // is left.
    ClientAppBrowser().OnBeforeCommandLineProcessing("renderer", renderer);
    EXPECT_EQ(renderer.GetSwitchStrings(), (std::vector<std::string>{"--type=renderer"}));
    CommandLine other = commandLineOf({});
    ClientAppOther().OnBeforeCommandLineProcessing("", other);
    EXPECT_TRUE(other.GetSwitchStrings().empty());
}

TEST(ClientAppTest, BrowserAppMakesHttpAndHttpsCookieable)
{
    ClientAppBrowser app;
    app.OnRegisterCustomSchemes();
    EXPECT_EQ(app.GetCookieableSchemes(), (std::vector<std::string>{"http", "https"}));
    // The renderer kind inherits the empty base callback, so its scheme list stays empty even
    // after the call.
    ClientAppRenderer renderer;
    renderer.OnRegisterCustomSchemes();
    EXPECT_TRUE(renderer.GetCookieableSchemes().empty());
}

TEST(ClientAppTest, RendererCallbacksReachTheHooks)
{
    int injected = 0;
    int released = 0;
    // Starts at -1 so that the 0 passed below can be told from a hook that was never called.
    int source = -1;
    KovUtil::SetInjectV8Extention([&] { ++injected; });
    KovUtil::SetReleaseV8Extention([&] { ++released; });
    ClientAppRenderer renderer;
    // Has to run before a message hook is set: it checks that the initial hook reports the message
    // as not handled.
    EXPECT_FALSE(renderer.OnProcessMessageReceived(nullptr, nullptr, 0, nullptr));
    KovUtil::SetRenderProcessMessageReceived([&](std::shared_ptr<Browser>, std::shared_ptr<Frame>, int from,
                                                 std::shared_ptr<ProcessMessage>) {
        source = from;
        return true;
    });
    renderer.OnWebKitInitialized();
    renderer.OnContextReleased(nullptr, nullptr);
    // A second release must reach the hook again; nothing in the renderer object remembers the
    // first.
    renderer.OnContextReleased(nullptr, nullptr);
    EXPECT_TRUE(renderer.OnProcessMessageReceived(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(injected, 1);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(source, 0);
    // These hooks refer to locals of this test, so empty ones replace them before it returns.
    KovUtil::SetInjectV8Extention([] {});
    KovUtil::SetReleaseV8Extention([] {});
}

TEST(CommandLineTest, ParsesSwitchesLikeChromium)
{
    // "-b=1" shows the single dash, "--c=x=y" the split at the first "=", giving the value "x=y".
    // The later "--c=z" wins the lookup, and "--d" after "--" is an argument.
    const CommandLine c = commandLineOf({"--a", "-b=1", "--c=x=y", "file", "--c=z", "--", "--d"});
    EXPECT_TRUE(c.HasSwitch("a"));
    EXPECT_EQ(c.GetSwitchValue("b"), "1");
    EXPECT_EQ(c.GetSwitchValue("c"), "z");
    EXPECT_FALSE(c.HasSwitch("d"));
    EXPECT_EQ(c.GetArguments(), (std::vector<std::string>{"file", "--d"}));
    // The text is rebuilt from name and value, so "-b=1" comes back as "--b=1"; both entries for c
    // are kept in order.
    EXPECT_EQ(c.GetSwitchStrings(), (std::vector<std::string>{"--a", "--b=1", "--c=x=y", "--c=z"}));
}
