/*
 * Reads a bundle's property list to find its shared object and the first component it describes,
 * then loads the object, looks up the entry and registers it as a component. The helpers run in
 * that order, and each sets the error text itself, so load and loadExecutable just return when one
 * fails. loadExecutable stops once the library is loaded; load goes on to the description and the
 * registration, which the destructor takes back.
 */
#include "host/au/AudioUnitBundle.h"

#include <dlfcn.h>
#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// Frees the whole tree from its root; the nodes fetched from it are borrowed and must not be used
// once the root is gone.
struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// A missing key arrives here as a null node, so absent and wrongly typed values fail alike, with
// out left as it was.
bool stringOf(plist_t node, std::string& out)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return false;
    // libplist hands over an allocated copy of the text, which is freed here after being copied
    // again.
    char* text = nullptr;
    plist_get_string_val(node, &text);
    out = text ? text : "";
    std::free(text);
    return true;
}

// A four-character code, written as its four characters.
bool codeOf(plist_t node, OSType& out)
{
    std::string text;
    if (!stringOf(node, text) || text.size() != 4)
        return false;
    // The first character ends up in the highest byte: "aufx" becomes 0x61756678. The cast to
    // unsigned char keeps a byte above 0x7F from sign-extending over the characters already
    // packed.
    out = 0;
    for (char c : text)
        out = (out << 8) | static_cast<unsigned char>(c);
    return true;
}

// The bundle's Contents/Info.plist, a dictionary.
bool readInfo(const std::string& bundlePath, Plist& root, std::string& error)
{
    const std::string plistPath = bundlePath + "/Contents/Info.plist";
    std::ifstream in(plistPath, std::ios::binary);
    if (!in) {
        error = "'" + bundlePath + "' is not an Audio Unit bundle: no Contents/Info.plist";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plist_t rootNode = nullptr;
    // The parser takes a 32-bit length. A larger file is not parsed at all, which leaves the root
    // null and ends in the error below.
    if (bytes.size() < std::numeric_limits<uint32_t>::max())
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &rootNode);
    root.reset(rootNode);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        error = "'" + plistPath + "' is not a property list dictionary";
        return false;
    }
    return true;
}

// Contents/x86_64-linux/<CFBundleExecutable>.so of the bundle.
bool executableOf(plist_t root, const std::string& bundlePath, std::string& library, std::string& error)
{
    std::string executable;
    // A name with a slash is refused too, since it would lead out of the x86_64-linux directory.
    if (!stringOf(plist_dict_get_item(root, "CFBundleExecutable"), executable) || executable.empty()
        || executable.find('/') != std::string::npos) {
        error = "'" + bundlePath + "/Contents/Info.plist' names no CFBundleExecutable";
        return false;
    }
    library = bundlePath + "/Contents/x86_64-linux/" + executable + ".so";
    return true;
}

void* openLibrary(const std::string& library, std::string& error)
{
    // RTLD_NOW makes an unresolved function fail here, with a message, and not at its first call;
    // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        error = "cannot load '" + library + "': " + dlerror();
    return handle;
}

}  // namespace

AudioUnitBundle::~AudioUnitBundle()
{
    if (registered)
        UnregisterComponent(registered);
}

std::string AudioUnitBundle::fourChars(OSType code)
{
    std::string s;
    // The reverse of codeOf, highest byte first: 0x61756678 gives "aufx". A byte outside printable
    // ASCII becomes '?', so the result has four characters for any code but cannot always be
    // turned back.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xff);
        s += (c >= 0x20 && c <= 0x7e) ? c : '?';
    }
    return s;
}

void* AudioUnitBundle::loadExecutable(const std::string& bundlePath, std::string& library, std::string& error)
{
    Plist root;
    if (!readInfo(bundlePath, root, error) || !executableOf(root.get(), bundlePath, library, error))
        return nullptr;
    return openLibrary(library, error);
}

bool AudioUnitBundle::load(const std::string& bundlePath, std::string& error)
{
    const std::string plistPath = bundlePath + "/Contents/Info.plist";
    Plist root;
    if (!readInfo(bundlePath, root, error) || !executableOf(root.get(), bundlePath, library, error))
        return false;
    plist_t components = plist_dict_get_item(root.get(), "AudioComponents");
    // Only the first entry of the array is used; a missing, mistyped or empty array gives null and
    // fails the next check.
    plist_t first = components && plist_get_node_type(components) == PLIST_ARRAY && plist_array_get_size(components)
                        ? plist_array_get_item(components, 0)
                        : nullptr;
    if (!first || plist_get_node_type(first) != PLIST_DICT) {
        error = "'" + plistPath + "' describes no component (AudioComponents)";
        return false;
    }
    if (!codeOf(plist_dict_get_item(first, "type"), desc.componentType)
        || !codeOf(plist_dict_get_item(first, "subtype"), desc.componentSubType)
        || !codeOf(plist_dict_get_item(first, "manufacturer"), desc.componentManufacturer)) {
        error = "'" + plistPath + "': the component's type, subtype and manufacturer must be four characters each";
        return false;
    }
    if (!stringOf(plist_dict_get_item(first, "entryPoint"), entry) || entry.empty()) {
        error = "'" + plistPath + "': the component names no entryPoint";
        return false;
    }
    // Name and version are optional: without them, or with another type, the members keep their
    // values and the load goes on.
    stringOf(plist_dict_get_item(first, "name"), componentName);
    plist_t version = plist_dict_get_item(first, "version");
    if (version && plist_get_node_type(version) == PLIST_UINT) {
        uint64_t v = 0;
        plist_get_uint_val(version, &v);
        componentVersion = static_cast<SInt64>(v);
    }

    void* handle = openLibrary(library, error);
    if (!handle)
        return false;
    void* symbol = dlsym(handle, entry.c_str());
    if (!symbol) {
        error = "'" + library + "' does not export the entry '" + entry + "'";
        return false;
    }
    registered = RegisterComponent(&desc, reinterpret_cast<ComponentRoutineUPP>(symbol), 0, nullptr, nullptr, nullptr);
    if (!registered) {
        error = "cannot register the component of '" + bundlePath + "'";
        return false;
    }
    return true;
}
