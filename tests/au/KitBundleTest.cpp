// The GUI kit as the Audio Unit build compiles it: the plug-in bundle it
// locates is a CoreFoundation bundle, which every editor holds a reference
// to and the last editor releases.
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBundle.h"
#include "platform/vst/AudioEffect.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace {

class StubEffect : public AudioEffect {
public:
    StubEffect() : AudioEffect(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

std::string urlPath(CFURLRef url)
{
    UInt8 path[PATH_MAX];
    return url && CFURLGetFileSystemRepresentation(url, true, path, sizeof path)
               ? std::string(reinterpret_cast<const char*>(path))
               : std::string();
}

TEST(AUKitBundle, TheFirstEditorCreatesItEachHoldsAReferenceAndTheLastReleasesIt)
{
    ASSERT_EQ(VSTGUI::gBundleRef, nullptr);
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    const std::string expected = CBundle::threeLevelsAbove(exe);

    StubEffect* first = new StubEffect;
    StubEffect* second = new StubEffect;
    new AEffGUIEditor(first);
    CFBundleRef found = VSTGUI::gBundleRef;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(CFGetTypeID(found), CFBundleGetTypeID());
    CFURLRef url = CFBundleCopyBundleURL(found);
    EXPECT_EQ(urlPath(url), expected);
    CFRelease(url);
    EXPECT_EQ(VSTGUI::getBundlePath(), expected);
    EXPECT_EQ(VSTGUI::getResourcePath(), expected + "/Contents/Resources");
    EXPECT_EQ(CFGetRetainCount(found), 1);

    new AEffGUIEditor(second);
    EXPECT_EQ(VSTGUI::gBundleRef, found) << "shared";
    EXPECT_EQ(CFGetRetainCount(found), 2);
    delete first;
    EXPECT_EQ(VSTGUI::gBundleRef, found) << "still held by the second editor";
    EXPECT_EQ(CFGetRetainCount(found), 1);
    // The last release frees it: the sanitizer build reports a leak otherwise.
    delete second;
    EXPECT_EQ(VSTGUI::gBundleRef, nullptr);
    EXPECT_EQ(VSTGUI::getBundlePath(), "");
}

// Hosts build and destroy units, and with them editors, on several threads
// at once: the first editor's creation and the last one's release are each
// one step (run under ThreadSanitizer; the sanitizer build reports a leaked
// or twice-released bundle).
TEST(AUKitBundle, EditorsBuiltAndDestroyedOnSeveralThreadsAtOnce)
{
    ASSERT_EQ(VSTGUI::gBundleRef, nullptr);
    const int kThreads = 4;
    std::atomic<int> ready(0);
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t)
        hosts.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (int round = 0; round < 200; ++round) {
                StubEffect* effect = new StubEffect;
                new AEffGUIEditor(effect);
                EXPECT_FALSE(VSTGUI::getBundlePath().empty());
                delete effect;
            }
        });
    for (std::thread& t : hosts)
        t.join();
    EXPECT_EQ(VSTGUI::gBundleRef, nullptr) << "the last editor released it";
}

}  // namespace
