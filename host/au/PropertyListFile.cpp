/*
 * Converts between CoreFoundation objects and libplist trees, by two recursive functions that
 * mirror each other. Reading goes from the file's bytes to a libplist tree, then to newly created
 * CoreFoundation objects, after which the tree is freed. Writing builds a tree from the borrowed
 * objects, turns it into XML text and puts that on disk by way of a temporary file. Both
 * directions count depth from 0 at the root, and report failure as null plus a text that the outer
 * methods extend with the path.
 */
#include "host/au/PropertyListFile.h"

#include "host/au/CFText.h"

#include <plist/plist.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Nesting beyond this is refused, so that a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Builds a new node that the caller owns, leaving cf borrowed. cf must not be null, as CFGetTypeID
// needs an object; writeXml sorts out a null root before calling. A null result abandons the whole
// conversion, because the callers up the recursion free what they had built and pass the null on.
plist_t toPlist(CFTypeRef cf, int depth, std::string& error)
{
    // The root has depth 0, so depth 64 is still converted and 65 is refused: of 65 arrays nested
    // in one another the innermost sits at 64 and passes if empty, but an item in it fails.
    if (depth > kMaxDepth) {
        error = "the property list is nested too deeply";
        return nullptr;
    }
    const CFTypeID type = CFGetTypeID(cf);
    if (type == CFStringGetTypeID())
        return plist_new_string(cfText(static_cast<CFStringRef>(cf)).c_str());
    if (type == CFNumberGetTypeID()) {
        CFNumberRef n = static_cast<CFNumberRef>(cf);
        // Keeps the kind of number apart: a float 3.0 becomes a real node and an integer 3 an
        // integer node, so reading the file back gives the same kind.
        if (CFNumberIsFloatType(n)) {
            double d = 0;
            CFNumberGetValue(n, kCFNumberFloat64Type, &d);
            return plist_new_real(d);
        }
        SInt64 i = 0;
        CFNumberGetValue(n, kCFNumberSInt64Type, &i);
        // libplist keeps signed integers in its unsigned node.
        return plist_new_uint(static_cast<uint64_t>(i));
    }
    if (type == CFDataGetTypeID()) {
        CFDataRef d = static_cast<CFDataRef>(cf);
        return plist_new_data(reinterpret_cast<const char*>(CFDataGetBytePtr(d)), static_cast<uint64_t>(CFDataGetLength(d)));
    }
    if (type == CFArrayGetTypeID()) {
        CFArrayRef a = static_cast<CFArrayRef>(cf);
        plist_t out = plist_new_array();
        for (CFIndex i = 0; i < CFArrayGetCount(a); ++i) {
            plist_t item = toPlist(CFArrayGetValueAtIndex(a, i), depth + 1, error);
            if (!item) {
                plist_free(out);
                return nullptr;
            }
            // The array takes ownership of the item, so freeing out on a later failure also frees
            // the items appended so far.
            plist_array_append_item(out, item);
        }
        return out;
    }
    if (type == CFDictionaryGetTypeID()) {
        CFDictionaryRef d = static_cast<CFDictionaryRef>(cf);
        const CFIndex count = CFDictionaryGetCount(d);
        // Two parallel arrays: keys[i] belongs to values[i]. The pointers are borrowed from the
        // dictionary and are not released here.
        std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
        CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
        plist_t out = plist_new_dict();
        for (CFIndex i = 0; i < count; ++i) {
            // CoreFoundation allows other objects as keys, but a property list does not, and the
            // cast to CFStringRef further down relies on this check.
            if (CFGetTypeID(keys[i]) != CFStringGetTypeID()) {
                error = "a dictionary key is not a string";
                plist_free(out);
                return nullptr;
            }
            plist_t item = toPlist(values[i], depth + 1, error);
            if (!item) {
                plist_free(out);
                return nullptr;
            }
            plist_dict_set_item(out, cfText(static_cast<CFStringRef>(keys[i])).c_str(), item);
        }
        return out;
    }
    // Reached by types without a branch above, CFDate and CFBoolean among them.
    error = "the state holds a value that a property list cannot";
    return nullptr;
}

// The inverse of toPlist: returns an object the caller must release, with node still owned by its
// tree. The strings and data are copied, so the result outlives the tree.
CFTypeRef fromPlist(plist_t node, int depth, std::string& error)
{
    if (depth > kMaxDepth) {
        error = "the property list is nested too deeply";
        return nullptr;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        // CFStringCreateWithCString copies the text and returns null when the bytes do not decode
        // as UTF-8, which is how bad text is noticed. The buffer from libplist is the caller's to
        // free in both cases.
        CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text ? text : "", kCFStringEncodingUTF8);
        std::free(text);
        if (!s)
            error = "a string is not valid UTF-8";
        return s;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Undoes the cast in toPlist: -1 is held in the node as 18446744073709551615 and comes
        // back here as -1.
        const SInt64 i = static_cast<SInt64>(u);
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &i);
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        // Made a number and not a CFBoolean, a type toPlist has no branch for, so what was read
        // can be written again.
        const SInt32 i = b ? 1 : 0;
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &i);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &d);
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        CFDataRef d = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes), static_cast<CFIndex>(length));
        std::free(bytes);
        return d;
    }
    case PLIST_ARRAY: {
        const uint32_t count = plist_array_get_size(node);
        std::vector<const void*> items;
        for (uint32_t i = 0; i < count; ++i) {
            // The child node stays the property of the array node; just the converted item is a
            // new reference that has to be released.
            CFTypeRef item = fromPlist(plist_array_get_item(node, i), depth + 1, error);
            if (!item) {
                // The plain vector holds no references of its own, so the items converted before
                // the failing one are released by hand.
                for (const void* done : items)
                    CFRelease(done);
                return nullptr;
            }
            items.push_back(item);
        }
        CFArrayRef a = CFArrayCreate(kCFAllocatorDefault, items.data(), static_cast<CFIndex>(items.size()),
                                     &kCFTypeArrayCallBacks);
        // The array retained its items through kCFTypeArrayCallBacks, so the references from
        // fromPlist are given up here; without this the items would outlive the array.
        for (const void* item : items)
            CFRelease(item);
        return a;
    }
    case PLIST_DICT: {
        CFMutableDictionaryRef d = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null value marks the end of the iteration. The key is a copy to be freed on each
            // round, while value still belongs to the tree.
            if (!value) {
                std::free(key);
                break;
            }
            CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, key ? key : "", kCFStringEncodingUTF8);
            std::free(key);
            CFTypeRef v = k ? fromPlist(value, depth + 1, error) : nullptr;
            if (!k || !v) {
                if (!k)
                    error = "a key is not valid UTF-8";
                CFRelease(k);
                std::free(it);
                CFRelease(d);
                return nullptr;
            }
            // The dictionary retains both key and value, so the two releases that follow leave it
            // as their owner.
            CFDictionarySetValue(d, k, v);
            CFRelease(k);
            CFRelease(v);
        }
        std::free(it);
        return d;
    }
    default:
        error = "the property list holds a date, id or other value that is not accepted";
        return nullptr;
    }
}

}  // namespace

CFPropertyListRef PropertyListFile::read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The texts from parse begin with a verb, so that the path can go before them, as in:
    // 'a.aupreset' is not a property list.
    std::string why;
    CFPropertyListRef list = parse(bytes, why);
    if (!list)
        error = "'" + path + "' " + why;
    return list;
}

CFPropertyListRef PropertyListFile::parse(const std::string& bytes, std::string& error)
{
    // plist_from_memory takes a 32-bit length. Without this check 4294967296 bytes would be passed
    // as 0.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        error = "is too large";
        return nullptr;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    // Success is judged by the root alone, which stays null when libplist cannot make out the
    // bytes.
    if (!root) {
        error = "is not a property list";
        return nullptr;
    }
    std::string why;
    CFPropertyListRef list = fromPlist(root, 0, why);
    plist_free(root);
    if (!list)
        error = "holds what cannot be read: " + why;
    return list;
}

// The list stays the caller's to release. A null list is reported as "no state", told apart from a
// failed conversion by why being empty.
bool PropertyListFile::writeXml(const std::string& path, CFPropertyListRef list, std::string& error)
{
    std::string why;
    plist_t root = list ? toPlist(list, 0, why) : nullptr;
    if (!root) {
        error = "cannot write '" + path + "': " + (why.empty() ? "no state" : why);
        return false;
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    if (!xml) {
        error = "cannot write '" + path + "': libplist made no XML";
        return false;
    }
    // Written beside the target and renamed onto it once complete.
    std::string partial = path + ".partial-XXXXXX";
    bool ok = false;
    // mkstemp replaces the X's inside partial, so that string then holds the real name for rename
    // and unlink. Being in the target's directory keeps both names on one file system, which
    // rename requires.
    const int fd = mkstemp(&partial[0]);
    if (fd >= 0) {
        if (FILE* out = fdopen(fd, "wb")) {
            ok = std::fwrite(xml, 1, length, out) == length;
            // fclose stands on the left so that it runs even after a short write. Its result
            // counts too, since buffered bytes may fail to reach the disk until then.
            ok = std::fclose(out) == 0 && ok;
        } else {
            // When fdopen fails it does not take over the descriptor, which would otherwise stay
            // open.
            close(fd);
        }
    }
    plist_to_xml_free(xml);
    // rename is not tried after a failed write, so an earlier file at path keeps its contents.
    if (!ok || std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        if (fd >= 0)
            unlink(partial.c_str());
        return false;
    }
    return true;
}
