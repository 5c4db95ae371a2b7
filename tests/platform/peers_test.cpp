// The test peers themselves: each starts and answers, so that a failure in an HTTP test
// is about the client, not the peer.
#include "support/peers.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

namespace {

std::string run(const std::string &command) { return support::run_command(command).out; }

TEST(Peers, EachPeerAnswers) {
  auto &httpbin = support::HttpbinPeer::shared();
  EXPECT_NE(run("curl -s " + httpbin.url("/get")).find("\"url\""), std::string::npos);

  auto &nginx = support::NginxPeer::shared();
  EXPECT_EQ(run("curl -s " + nginx.http_url("/index.html")), "hello from nginx\n");
  EXPECT_EQ(run("curl -s --http2 -o /dev/null -w '%{http_version}' --cacert " +
                nginx.certificate().string() + " " + nginx.https_url("/index.html")),
            "2");

  auto proxy = support::TinyproxyPeer::start();
  EXPECT_EQ(run("curl -s -x " + proxy->url() + " " + nginx.http_url("/index.html")),
            "hello from nginx\n");
}

} // namespace
