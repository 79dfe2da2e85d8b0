#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

#include <QDebug>

namespace {

const QList<QVariant> &failureValues(receivedSyncMsg::FailureReply failure)
{
    static const QList<QVariant> empty;
    static const QList<QVariant> falseValue{QVariant(false)};
    static const QList<QVariant> wrongArguments{QVariant(QStringLiteral("参数有误"))};
    switch (failure) {
    case receivedSyncMsg::FailureReply::False: return falseValue;
    case receivedSyncMsg::FailureReply::WrongArguments: return wrongArguments;
    case receivedSyncMsg::FailureReply::Empty: break;
    }
    return empty;
}

}  // namespace

bool receivedSyncMsg::passesCountTest(const Command &command, const QList<QVariant> &args, QList<QVariant> &result)
{
    bool passes = true;
    switch (command.test) {
    case CountTest::None:
    case CountTest::ByHandler: return true;
    case CountTest::OnlyWithoutArguments: return args.isEmpty();
    case CountTest::AtLeast: passes = args.size() >= command.count; break;
    }
    if (passes)
        return true;
    if (command.missingArgumentsLog)
        qDebug() << "ClientWindow::on_browser_receivedSyncMsg: error:" << command.missingArgumentsLog << args;
    result = failureValues(command.failure);
    return false;
}

receivedSyncMsg::receivedSyncMsg(QWidget *owner, BrowserContext *context) : owner(owner), context(context)
{
}

const receivedSyncMsg::Command *receivedSyncMsg::findCommand(const std::string &name)
{
    for (const Command &command : commands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

void receivedSyncMsg::OnProcessMessageReceived(std::string name, QList<QVariant> args, bool sync,
                                               std::wstring &reply)
{
    QList<QVariant> result;
    // The mark is this call's own: a handler may wait in a nested loop (the window's quit
    // question) while another command of this window is served and marks or clears it.
    const bool enclosingCallDeferred = replyDeferred;
    replyDeferred = false;
    const Command *command = findCommand(name);
    if (command && passesCountTest(*command, args, result) && command->handler)
        (this->*(command->handler))(args, result);
    const bool deferred = replyDeferred;
    replyDeferred = enclosingCallDeferred;

    // The one exit: every command answers with exactly one array, now or, when its handler
    // deferred it, later through its LateReply; the reply text is then left empty, which
    // sends nothing now.
    if (sync && !deferred)
        reply = ebank_ui::ReplyArrayText(result);
}

receivedSyncMsg::LateReply receivedSyncMsg::deferReply()
{
    replyDeferred = true;
    const BrowserContext::ReplySender send = context ? context->DeferReply() : BrowserContext::ReplySender();
    return [send](const QList<QVariant> &values) {
        if (send)
            send(ebank_ui::ReplyArrayText(values));
    };
}

void receivedSyncMsg::doNothing(const QList<QVariant> &, QList<QVariant> &)
{
}
