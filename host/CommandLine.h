#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// How the command-line hosts report what goes wrong, and how they read their
// arguments.

// The name that every message starts with: "lowtide-host" unless the program
// sets its own before it says anything.
extern const char* programName;

// "<program>: <message>" on stderr; the exit status of a failed command (1).
int fail(const std::string& message);
// The same for a command line that cannot be run as given (2).
int usage(const std::string& message);
// "<program>: <message>" on stderr for something the command goes on after.
void warn(const std::string& message);

// Whole-string conversions; false for empty text or trailing characters.
// An integer out of range is false too; a float is false for NaN, while a
// magnitude beyond the floats gives an infinity and one below them 0.
bool parseInt(const std::string& text, long& out);
bool parseFloat(const std::string& text, float& out);

struct RenderOptions {
    std::string plugin;
    std::string input;  // empty: the built-in bass line
    std::string output;
    std::string program;
    std::vector<std::pair<long, float>> sets;
    long block = 512;
    long rate = 0;  // 0: the input's rate, or 44100 for the built-in input
};

// The render command's arguments, argv[first] onwards. On a mistake returns
// false with what is wrong in error.
bool parseRenderOptions(int argc, char** argv, int first, RenderOptions& options, std::string& error);

struct EditOptions {
    std::string plugin;
    std::string program;
    std::string screenshot;  // empty: run until the window is closed
    long afterMs = 1000;
};

// The edit command's arguments, argv[first] onwards; false with what is wrong in error.
bool parseEditOptions(int argc, char** argv, int first, EditOptions& options, std::string& error);
// The value of an option that picks a program or a preset (`name`: --program,
// --preset) by its number or its name; false, with what is wrong in error,
// when it is empty.
bool takeNumberOrNameOption(const std::string& name, const std::string& value, std::string& choice,
                            std::string& error);
// --screenshot FILE or --after MS (name says which) of a command that shows
// an editor; after records that --after was given. False with what is wrong
// in error.
bool takeScreenshotOption(const std::string& name, const std::string& value, std::string& screenshot, long& afterMs,
                          bool& after, std::string& error);
// A command that shows an editor, once its options are read: --after goes
// only with --screenshot (`after`: whether it was given), and its one
// positional argument, a `what` (PLUGIN, BUNDLE), is the target. False with
// what is wrong in error, which names the command.
bool editorTarget(const std::vector<std::string>& positional, const std::string& command, const std::string& what,
                  bool after, const std::string& screenshot, std::string& target, std::string& error);

// What a command does with the value of one of its options; false with what
// is wrong in error.
using TakeOption = std::function<bool(const std::string& name, const std::string& value, std::string& error)>;

// A command's arguments, argv[first] onwards: each option of `names` as
// "--name value" or "--name=value", given to take; every argument that is no
// option goes to positional. False with error set for an unknown option, one
// without its value, or a value that take refuses.
bool parseArguments(int argc, char** argv, int first, const std::vector<std::string>& names, const TakeOption& take,
                    std::vector<std::string>& positional, std::string& error);

// The values of the options every render command takes. --set's is
// NUMBER=VALUE, where `number` says what the number is ("index", "id").
bool parseSetValue(const std::string& value, const std::string& number, std::pair<long, float>& set,
                   std::string& error);
bool parseBlockValue(const std::string& value, long& block, std::string& error);
bool parseRateValue(const std::string& value, long& rate, std::string& error);
// A render command's positional arguments, `what` renders, [IN] and OUT; IN
// stays as it was when there is none.
bool renderFiles(const std::vector<std::string>& positional, const std::string& what, std::string& source,
                 std::string& input, std::string& output, std::string& error);
