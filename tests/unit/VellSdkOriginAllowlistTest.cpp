// The origins allowed to call the SDK: read from frame URLs, compared as origins.
#include <gtest/gtest.h>

#include "core/VellSdkOriginAllowlist.h"

namespace {

TEST(VellSdkOriginAllowlistTest, OriginsOfUrls) {
  EXPECT_EQ(VellSdkOriginAllowlist::OriginOf("https://Launcher.Example/ui/index.html?x=1#top"), "https://launcher.example");
  EXPECT_EQ(VellSdkOriginAllowlist::OriginOf("https://launcher.example:443/"), "https://launcher.example");
  EXPECT_EQ(VellSdkOriginAllowlist::OriginOf("http://127.0.0.1:8080/a"), "http://127.0.0.1:8080");
  EXPECT_EQ(VellSdkOriginAllowlist::OriginOf("http://[::1]:81/"), "http://[::1]:81");
  EXPECT_EQ(VellSdkOriginAllowlist::OriginOf("https://user:secret@launcher.example/"), "https://launcher.example");
  EXPECT_EQ(VellSdkOriginAllowlist::OriginOf("vell://app/page"), "vell://app");
  for (const char* opaque : {"", "about:blank", "data:text/html,<p>", "file:///tmp/page.html", "not a url", "https://"}) {
    EXPECT_EQ(VellSdkOriginAllowlist::OriginOf(opaque), "null") << opaque;
  }
}

TEST(VellSdkOriginAllowlistTest, WithoutAListEveryFrameIsServed) {
  VellSdkOriginAllowlist* list = VellSdkOriginAllowlist::Instance();
  list->Set({});
  EXPECT_FALSE(list->IsSet());
  EXPECT_TRUE(list->Allows("https://anywhere.example/"));
  EXPECT_TRUE(list->Allows("data:text/html,x"));
  EXPECT_TRUE(list->Allows(""));
}

TEST(VellSdkOriginAllowlistTest, WithAListOnlyItsOriginsAreServed) {
  VellSdkOriginAllowlist* list = VellSdkOriginAllowlist::Instance();
  list->Set({"https://launcher.example/", " HTTP://127.0.0.1:8080 ", "about:blank", "nonsense"});
  EXPECT_TRUE(list->IsSet());
  EXPECT_TRUE(list->Allows("https://launcher.example/ui/index.html"));
  EXPECT_TRUE(list->Allows("http://127.0.0.1:8080/x"));
  EXPECT_FALSE(list->Allows("http://127.0.0.1:8081/x"));
  EXPECT_FALSE(list->Allows("http://launcher.example/"));                  // another scheme
  EXPECT_FALSE(list->Allows("https://evil.example/?https://launcher.example"));
  EXPECT_FALSE(list->Allows("https://launcher.example.evil.example/"));
  EXPECT_FALSE(list->Allows("about:blank"));  // opaque origins are never on a list
  EXPECT_FALSE(list->Allows("data:text/html,x"));
  EXPECT_FALSE(list->Allows(""));
  // A list without one usable origin serves no frame rather than all.
  list->Set({"not an origin"});
  EXPECT_TRUE(list->IsSet());
  EXPECT_FALSE(list->Allows("https://anywhere.example/"));
  list->Set({});
}

}  // namespace
