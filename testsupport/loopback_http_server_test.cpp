#include "testsupport/loopback_http_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Server = testsupport::LoopbackHttpServer;

struct Answer
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray location;
};

Answer send(const QUrl &url, const QByteArray &postBody = QByteArray(), int limitMs = 2000)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = postBody.isNull() ? manager.get(request) : manager.post(request, postBody);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    a.finished = reply->isFinished();
    if (!a.finished) {
        reply->abort();
        return a;
    }
    a.error = reply->error();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.location = reply->rawHeader("Location");
    return a;
}

TEST(LoopbackHttpServer, ScriptedAnswersAndRecordedRequests)
{
    Server server;
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(server.url(QStringLiteral("/a?b=1")).toString(),
              QStringLiteral("http://127.0.0.1:%1/a?b=1").arg(server.port()));

    server.setResponse(QStringLiteral("/report"), Server::ok(R"({"code":"000000"})", "application/json"));
    server.setResponse(QStringLiteral("/exact?x=1"), Server::ok("exact"));
    server.setResponse(QStringLiteral("/exact"), Server::ok("by path"));
    server.setResponse(QStringLiteral("/moved"), Server::redirect(302, "/elsewhere"));

    const Answer posted = send(server.url(QStringLiteral("/report")), R"({"device":"x"})");
    EXPECT_EQ(posted.status, 200);
    EXPECT_EQ(posted.body, QByteArray(R"({"code":"000000"})"));
    EXPECT_EQ(send(server.url(QStringLiteral("/exact?x=1"))).body, QByteArray("exact"));
    EXPECT_EQ(send(server.url(QStringLiteral("/exact?x=2"))).body, QByteArray("by path"));
    const Answer moved = send(server.url(QStringLiteral("/moved")));
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(moved.location, QByteArray("/elsewhere"));
    const Answer unknown = send(server.url(QStringLiteral("/unknown")));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body, QByteArray("not found"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    EXPECT_EQ(requests[0].target, QByteArray("/report"));
    EXPECT_EQ(requests[0].body, QByteArray(R"({"device":"x"})"));
    EXPECT_EQ(requests[0].header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(requests[1].method, QByteArray("GET"));
    EXPECT_EQ(requests[2].target, QByteArray("/exact?x=2"));
}

TEST(LoopbackHttpServer, BrokenDeliveries)
{
    Server server;
    const QByteArray body(1000, 'b');
    auto scripted = [&](const char *path, Server::Delivery delivery) {
        Server::Response r = Server::ok(body);
        r.delivery = delivery;
        r.bodyBytesSent = 100;
        server.setResponse(QString::fromLatin1(path), r);
        return server.url(QString::fromLatin1(path));
    };
    EXPECT_FALSE(send(scripted("/stall-head", Server::Delivery::StallBeforeHeaders), QByteArray(), 300).finished);
    EXPECT_FALSE(send(scripted("/stall-body", Server::Delivery::StallMidBody), QByteArray(), 300).finished);
    const Answer cutHead = send(scripted("/cut-head", Server::Delivery::CutBeforeHeaders));
    EXPECT_TRUE(cutHead.finished);
    EXPECT_NE(cutHead.error, QNetworkReply::NoError);
    const Answer cutBody = send(scripted("/cut-body", Server::Delivery::CutMidBody));
    EXPECT_TRUE(cutBody.finished);
    EXPECT_NE(cutBody.error, QNetworkReply::NoError);
    const Answer refused = send(Server::refusedUrl());
    EXPECT_EQ(refused.error, QNetworkReply::ConnectionRefusedError);
}

}  // namespace
