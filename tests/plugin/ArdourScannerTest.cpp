// A real host's scanner finds the bundle: Ardour's standalone VST scanner
// loads the .so in its own process and writes what it saw to an XML cache.

#include <gtest/gtest.h>

#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const kScanner = "/usr/lib/ardour7/ardour-vst-scanner";

// Searches the text instead of parsing XML, and looks only at the first such element. A missing
// element or attribute comes back as a bracketed note, so the failing comparison shows what was
// absent.
std::string attribute(const std::string& xml, const std::string& element, const std::string& name)
{
    const std::size_t at = xml.find("<" + element + " ");
    if (at == std::string::npos)
        return "<no " + element + ">";
    const std::size_t end = xml.find('>', at);
    const std::string tag = xml.substr(at, end - at);
    // The leading space keeps "name" from matching the tail of a longer attribute name.
    const std::string key = " " + name + "=\"";
    const std::size_t k = tag.find(key);
    if (k == std::string::npos)
        return "<no " + name + ">";
    const std::size_t v = k + key.size();
    return tag.substr(v, tag.find('"', v) - v);
}

TEST(ArdourScanner, FindsTheBundleWithItsIdentityChannelsAndEditor)
{
    if (access(kScanner, X_OK) != 0)
        GTEST_SKIP() << kScanner << " is not installed (Debian package ardour)";
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "the scanner is an x86_64 program and cannot load a 32-bit bundle";
    if (LOWTIDE_SANITIZED)
        GTEST_SKIP() << "a sanitized .so cannot be loaded by an unsanitized host process";

    // mkdtemp writes the final name over the X's, so this has to be a writable array. A fresh
    // directory also means that any cache file found later comes from this scan.
    char cache[] = "/tmp/lowtide-ardour-XXXXXX";
    ASSERT_NE(mkdtemp(cache), nullptr);
    const std::string command = std::string("env XDG_CACHE_HOME=") + cache +
                                " LD_LIBRARY_PATH=/usr/lib/ardour7 " + kScanner + " -f '" + LOWTIDE_VST_SO +
                                "' > " + cache + "/scan.log 2>&1";
    const int status = std::system(command.c_str());
    // The scanner exits 0 even when a plug-in fails; the cache file is the verdict.
    ASSERT_TRUE(WIFEXITED(status)) << command;

    glob_t found{};
    const std::string pattern = std::string(cache) + "/ardour7/vst/*.v2i";
    const int globbed = glob(pattern.c_str(), 0, nullptr, &found);
    // The log is read before the assertions so that a failure can print what the scanner said.
    std::string log;
    {
        std::ifstream in(std::string(cache) + "/scan.log");
        std::stringstream s;
        s << in.rdbuf();
        log = s.str();
    }
    ASSERT_EQ(globbed, 0) << "no cache written; scanner said:\n" << log;
    // Exactly one cache file is expected for the one bundle scanned.
    ASSERT_EQ(found.gl_pathc, 1u);
    std::ifstream in(found.gl_pathv[0]);
    std::stringstream xml;
    xml << in.rdbuf();
    // The path belongs to the glob result, so it is released only after the file has been opened.
    globfree(&found);

    const std::string text = xml.str();
    EXPECT_EQ(attribute(text, "VST2Info", "name"), "Lowtide") << text;
    EXPECT_EQ(attribute(text, "VST2Info", "creator"), "Morvik Engineering, PLLC");
    // The cache holds the identifier in decimal, here 1263687249.
    EXPECT_EQ(attribute(text, "VST2Info", "id"), std::to_string(0x4B525651));  // 'KRVQ'
    EXPECT_EQ(attribute(text, "VST2Info", "n_inputs"), "2");
    EXPECT_EQ(attribute(text, "VST2Info", "n_outputs"), "2");
    EXPECT_EQ(attribute(text, "VST2Info", "can_process_replace"), "1");
    EXPECT_EQ(attribute(text, "VST2Info", "category"), "Effect");
    EXPECT_EQ(attribute(text, "VST2Info", "has_editor"), "1");

    // A failed ASSERT returns before this and leaves the directory and its log in place; failed
    // EXPECTs still reach it.
    std::system((std::string("rm -rf '") + cache + "'").c_str());
}

}  // namespace
