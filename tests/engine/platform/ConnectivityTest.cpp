/*
 * Checks how a connectivity probe sorts its outcome into success, connection, protocol or
 * data-processing errors. Some tests use the libcurl transport against small local servers and
 * have to wait in real time; others use a scripted transport whose answers advance by frames.
 * Either way a request is polled by stepping frames until it is done, except that a check without
 * an address fails at once. The last test covers the mapping from libcurl codes on its own.
 */
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"

using namespace engine;

namespace {

class ConnectivityTest : public test::PlatformFixture {
protected:
    Connectivity& net() { return platform().connectivity(); }
    // Steps frames until the request is answered; the worker thread needs real time.
    void Await(const std::shared_ptr<WebRequest>& r) {
        // Up to 10000 rounds with a 1 ms sleep give at least about ten seconds, longer than the
        // time-outs set in these tests.
        for (int i = 0; i < 10000 && !r->isDone(); ++i) {
            Frames(1);
            if (!r->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(r->isDone()) << "no answer from " << r->url();
    }
};

TEST_F(ConnectivityTest, ResultCodesFromALocalServer) {
    platform().UseDesktopForms();  // libcurl
    net().SetTimeout(5);
    struct Case {
        const char* name;
        std::string reply;  // empty: nothing listens
        WebResult result;
        long status;
    };
    // The status is kept apart from the result: the cut-off body promises 100 bytes and sends 10,
    // so it ends as a data error although the status is 200. A reply that is not HTTP has no
    // status, hence 0.
    const Case cases[] = {
        {"page served", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok",
         WebResult::Success, 200},
        {"HTTP error status",
         "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         WebResult::ProtocolError, 503},
        {"not HTTP at all", "HELLO THERE\r\n\r\n", WebResult::ProtocolError, 0},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly a bit",
         WebResult::DataProcessingError, 200},
        {"connection refused", "", WebResult::ConnectionError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::LocalHttpServer> server;
        if (c.reply.empty()) {
            net().SetAddress("http://127.0.0.1:" + std::to_string(test::LocalHttpServer::ClosedPort()) +
                             "/check");
        } else {
            server = std::make_unique<test::LocalHttpServer>(c.reply);
            net().SetAddress(server->Url());
        }
        auto r = net().Check();
        EXPECT_FALSE(r->isDone());
        Await(r);
        EXPECT_EQ(r->result(), c.result) << EnumName(r->result()) << " " << r->error();
        EXPECT_EQ(r->responseCode(), c.status);
        EXPECT_EQ(r->failed(), c.result != WebResult::Success);
        if (c.result == WebResult::Success) {
            EXPECT_EQ(r->text(), "ok");
            EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
        }
        // One request per check means a failure is not retried.
        if (server) {
            EXPECT_EQ(server->requests(), 1);
        }
    }
    EXPECT_EQ(net().inFlight(), 0u);
}

TEST_F(ConnectivityTest, ASilentServerRunsIntoTheTimeOutAsAConnectionError) {
    platform().UseDesktopForms();
    test::LocalHttpServer server("");  // accepts, never answers
    net().SetAddress(server.Url());
    net().SetTimeout(0.2);
    auto r = net().Check();
    Await(r);
    EXPECT_EQ(r->result(), WebResult::ConnectionError);
}

TEST_F(ConnectivityTest, WithNoAddressTheCheckFailsAtOnceWithoutARequest) {
    // The cast gives null if the transport is of another type, so this also proves that no real
    // one is in place.
    auto* scripted = dynamic_cast<ScriptedTransport*>(&net().transport());
    ASSERT_NE(scripted, nullptr);  // headless default: never the network
    auto r = net().Check();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), WebResult::ConnectionError);
    EXPECT_TRUE(scripted->urls().empty());
}

TEST_F(ConnectivityTest, AnInjectedTransportAnswersInOrderWithProgressPerFrame) {
    auto transport = std::make_unique<ScriptedTransport>();
    // The third argument spreads the answer over four frames, giving progress in quarters; without
    // it one frame is enough.
    transport->Push(WebResult::Success, 200, 4);
    transport->Push(WebResult::ProtocolError, 404);
    transport->Push(WebResult::DataProcessingError);
    // Ownership moves to the platform on the next line, so a plain pointer is kept for reading the
    // recorded addresses later.
    ScriptedTransport* t = transport.get();
    platform().SetHttpTransport(std::move(transport));
    net().SetAddress("https://example.invalid/ping");

    auto first = net().Check();
    std::vector<float> progress;
    while (!first->isDone()) {
        Frames(1);
        progress.push_back(first->downloadProgress());
    }
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(first->result(), WebResult::Success);

    // Both requests are open at once and take the queued answers in the order they were made.
    auto second = net().Check();
    auto third = net().Check();
    Frames(1);
    EXPECT_EQ(second->result(), WebResult::ProtocolError);
    EXPECT_EQ(second->responseCode(), 404);
    EXPECT_EQ(third->result(), WebResult::DataProcessingError);
    EXPECT_EQ(t->urls(), (std::vector<std::string>(3, "https://example.invalid/ping")));
}

TEST(CurlClassifyTest, LibcurlCodesMapToTheFourResults) {
    struct Case {
        int code;
        long status;
        WebResult want;
    };
    const Case cases[] = {
        {0, 200, WebResult::Success},
        {0, 204, WebResult::Success},
        {0, 404, WebResult::ProtocolError},
        {0, 500, WebResult::ProtocolError},
        {7, 0, WebResult::ConnectionError},         // couldn't connect
        {6, 0, WebResult::ConnectionError},         // couldn't resolve host
        {28, 0, WebResult::ConnectionError},        // timed out
        {1, 0, WebResult::ProtocolError},           // unsupported protocol
        {18, 200, WebResult::DataProcessingError},  // partial body
        {61, 200, WebResult::DataProcessingError},  // bad content encoding
    };
    // With code 0 the HTTP status decides; otherwise the code does, as with 18 and 61, where a
    // status of 200 does not count as success.
    for (const auto& c : cases)
        EXPECT_EQ(CurlTransport::Classify(c.code, c.status), c.want) << c.code << "/" << c.status;
}

}  // namespace
