// The page window and node wrappers over the host's window proxy.

#include <gtest/gtest.h>

#include "NpapiCore/bridge_fixture.h"
#include "ScriptingCore/DOM/Window.h"

namespace bridge_test {
namespace {

// DomTest adds nothing to the fixture; it only groups the checks of the window and node wrappers.
class DomTest : public BridgeTest {};

TEST_F(DomTest, PageLocationIsTheWholeAddress) {
  // The comparison is exact, so the query string of kPageUrl must come back unchanged as well.
  EXPECT_EQ(kPageUrl, host->getDOMWindow()->pageLocation());
}

TEST_F(DomTest, EveryWindowRequestGivesANewWrapperOfTheSameWindow) {
  FB::DOM::WindowPtr first = host->getDOMWindow();
  FB::DOM::WindowPtr second = host->getDOMWindow();
  // Each call builds its own wrapper, so the two shared pointers differ even though both stand for
  // one page window.
  EXPECT_NE(first, second);
  // The window is asked of the browser each time and never kept between
  // calls (an engine may free it on navigation before the instance ends).
  EXPECT_EQ(page.window(), first->getJSObject()->getEventId());
  EXPECT_EQ(page.window(), second->getJSObject()->getEventId());
}

TEST_F(DomTest, TheHostKeepsNoReferenceToTheWindow) {
  // The count is read first, so the test does not depend on how many references the fake browser
  // itself holds.
  const uint32_t before = page.window()->referenceCount;
  {
    FB::DOM::WindowPtr window = host->getDOMWindow();
    // While the wrapper lives it adds exactly one reference, and leaving the scope must give that
    // reference back.
    EXPECT_EQ(before + 1, page.window()->referenceCount);
  }
  EXPECT_EQ(before, page.window()->referenceCount);
}

TEST_F(DomTest, NewArraysAndObjectsAreEmpty) {
  FB::DOM::WindowPtr window = host->getDOMWindow();
  FB::JSObjectPtr array = window->newArray();
  ASSERT_TRUE(array);
  // The array's length property is read and converted to int, so an empty array gives 0.
  EXPECT_EQ(0, array->GetProperty("length").convert_cast<int>());
  FB::JSObjectPtr object = window->newObject();
  ASSERT_TRUE(object);
  EXPECT_EQ(0u, object->getMemberCount());
}

TEST_F(DomTest, NodesOfProperties) {
  // A null object pointer gives an empty wrapper rather than an exception, for both nodes and
  // windows.
  EXPECT_FALSE(FB::DOM::Node::wrapNode(FB::JSObjectPtr()));
  EXPECT_FALSE(FB::DOM::Window::wrapWindow(FB::JSObjectPtr()));
  FB::DOM::WindowPtr window = host->getDOMWindow();
  FB::DOM::NodePtr document = window->propertyNode("document");
  ASSERT_TRUE(document);
  EXPECT_EQ(page.document(), document->getJSObject()->getEventId());
  // A property the page does not have gives an empty node, not a throw.
  EXPECT_FALSE(window->propertyNode("nothingHere"));
  page.setGlobal("answer", Value("forty-two"));
  EXPECT_EQ("forty-two", window->readProperty<std::string>("answer"));
  // A string value is not converted to an object: reading it as JSObjectPtr throws
  // bad_variant_cast.
  EXPECT_THROW(window->readProperty<FB::JSObjectPtr>("answer"), FB::bad_variant_cast);
}

TEST_F(DomTest, WrapperOfAnObjectWhoseHostIsGoneCannotBeMade) {
  Value object = page.newObject();
  FB::Npapi::NpapiBrowserHostPtr other = makeHost();
  NPVariant borrowed = object.borrow();
  // The proxy comes from a second host, which is then shut down and dropped, so only the proxy is
  // left.
  FB::JSObjectPtr proxy = other->getVariant(&borrowed).cast<FB::JSObjectPtr>();
  other->shutdown();
  other.reset();
  // Making either wrapper needs the proxy's host to still exist, so both throw bad_weak_ptr here.
  EXPECT_THROW(FB::DOM::Node::wrapNode(proxy), boost::bad_weak_ptr);
  EXPECT_THROW(FB::DOM::Window::wrapWindow(proxy), boost::bad_weak_ptr);
  proxy.reset();
  // The fixture's end checks that every reference taken was returned, so the reference the proxy
  // took is given back through the module.
  module.ReleaseObject(object.asObject());  // the proxy could not
}

TEST_F(DomTest, WindowReadFromAWorkerIsCarriedToTheMainThread) {
  FB::DOM::WindowPtr window = host->getDOMWindow();
  std::string location;
  std::atomic<bool> done{false};
  boost::thread worker([window, &location, &done]() {
    location = window->pageLocation();
    done = true;
  });
  // pumpUntil runs the main thread's queue, and that is where the worker's read of the location is
  // carried and answered.
  EXPECT_TRUE(browser.pumpUntil([&done]() { return done.load(); }));
  // Joining before reading `location` ensures the worker's write to it has finished.
  worker.join();
  EXPECT_EQ(kPageUrl, location);
}

}  // namespace
}  // namespace bridge_test
