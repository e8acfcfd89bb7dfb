// fotoviramo-cli: batch work over the editor's core.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/CaptionText.h"
#include "cli/Messages.h"
#include "core/codecs/Codecs.h"
#include "core/codecs/Exif.h"
#include "core/codecs/Picture.h"
#include "core/composition/Borders.h"
#include "core/composition/CardStep.h"
#include "core/composition/OwnTemplates.h"
#include "core/composition/PresetPerspective.h"
#include "core/composition/TemplateCatalogue.h"
#include "core/document/DocumentEdit.h"
#include "core/document/Files.h"
#include "core/document/ProjectFile.h"
#include "core/document/Thumbnail.h"
#include "core/fx/Registry.h"
#include "core/fx/Filters.h"
#include "core/output/PrintJob.h"
#include "core/util/Errors.h"
#include "core/util/FileIO.h"

using namespace viramo;

#ifndef VIRAMO_CLI_CAPTIONS
// Without VIRAMO_CLI_CAPTIONS, the caption source is built from the command-line caption as a
// single line that keeps its alignment. Font, size and colour are not carried over.
CaptionSource CliCaptionSource(const CliCaption& caption) {
    CaptionSource s;
    s.lines.push_back({caption.text, caption.alignment});
    return s;
}
// In this build, drawing a caption throws std::invalid_argument. main reports it and exits with 2.
// The throw comes before any card is made, because card() draws caption-free words once up front.
Bitmap32 RenderCaptionSource(CaptionSource&, bool) {
    throw std::invalid_argument("this build of fotoviramo-cli draws no captions (built without Qt)");
}
// Draws a command-line caption by building its source and drawing it. The `true` asks for the
// exact font family, as when --font was given.
Bitmap32 RenderCliCaption(const CliCaption& caption) {
    CaptionSource source = CliCaptionSource(caption);
    return RenderCaptionSource(source, true);
}
// In this build the drawing guard keeps nothing, so constructing and destroying it does nothing.
struct CaptionDrawing::Kept {};
CaptionDrawing::CaptionDrawing() = default;
CaptionDrawing::~CaptionDrawing() = default;
#endif

namespace {

// Under a Russian locale the tool speaks Russian (see Messages.h).
const bool gRussian = RussianLocale();

// Gives the English message unchanged outside a Russian locale. Under a Russian locale it falls
// back to the English text when the catalogue has no Russian wording for it, so a message is never
// empty.
std::string say(const std::string& english) {
    if (!gRussian) return english;
    const std::string russian = RussianMessage(english);
    return russian.empty() ? english : russian;
}

// Lists every registry entry of one group as a help line: eight spaces, the name, then one bracket
// per parameter. For example, a range parameter "size" from 1 to 50 with default 10 reads "
// [--size 1..50, 10]".
std::string effectList(EffectGroup group) {
    std::string list;
    for (const EffectDef& e : EffectRegistry()) {
        if (e.group != group) continue;
        std::string line = std::string("        ") + e.name;
        for (const EffectParam& p : e.params) {
            line += std::string(" [--") + p.key;
            if (p.kind == ParamKind::Switch) {
                line += "]";
            } else if (p.kind == ParamKind::Choice) {  // the index of an entry
                for (int v = p.min; v <= p.max; ++v) {
                    line += v == p.min ? ' ' : '|';
                    line += std::to_string(v);
                }
                line += ", " + std::to_string(p.def) + "]";
            } else if (p.kind == ParamKind::Colour) {  // red + 256 x green + 65536 x blue
                line += " N (0xBBGGRR in decimal), " + std::to_string(p.def) + "]";
            } else if (p.fromWidth) {
                line += " N, from the width]";
            } else {
                line += ' ';
                line += std::to_string(p.min);
                line += "..";
                line += std::to_string(p.max);
                line += ", ";
                line += std::to_string(p.def);
                line += ']';
            }
        }
        list += line + "\n";
    }
    return list;
}

// Words filled into lines of at most 80 columns, each indented by six.
std::string wrapped(const std::string& words) {
    // Words are split at single spaces. A word is never broken, so a word longer than 74 columns
    // stands alone on an over-long line.
    std::string text, line;
    for (size_t start = 0; start < words.size();) {
        size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(start, end - start);
        start = end + 1;
        // The check happens before appending. If the current line plus a space plus the word would
        // pass 80 columns, the line is emitted first. A line holding only its indent is never
        // emitted empty, because `line` is empty only before the first word.
        if (!line.empty() && line.size() + 1 + word.size() > 80) {
            text += line + "\n";
            line.clear();
        }
        // The first word of each line gets the six-space indent, and every later word gets a
        // single space.
        line += (line.empty() ? "      " : " ") + word;
    }
    // The last partial line is added here. Empty input gives an empty string.
    return line.empty() ? text : text + line + "\n";
}

// Passed to NamesOf as predicates: every codec counts as readable, but only those with an encoder
// count as writable.
bool anyFormat(const Codec&) { return true; }
bool writtenFormat(const Codec& c) { return c.encode != nullptr; }

// The help of each command: its synopsis lines ("  fotoviramo-cli ...", and
// continuations indented further), then what it does, indented by six (lists
// by eight). `--help`, `COMMAND --help` and the manual page are all made from it.
struct HelpSection {
    // Every name here makes `COMMAND --help` print this section. That is how "effect" and "filter"
    // share one section.
    std::vector<std::string> commands;  // the command names it answers for
    // Lines indented by two start a synopsis. Deeper indents continue it or describe it, and
    // manCommands depends on exactly these indent widths.
    std::string text;
};

// Rebuilt on every call. The format names and the effect lists are read from the codec table and
// the registry each time, so help text cannot drift from them.
std::vector<HelpSection> helpSections() {
    return {
        {{"convert"},
         "  fotoviramo-cli convert IN OUT [--quality N] [--gif-bits 1|4|8|24] [--lossless]\n"
         "      IN and OUT are pictures or projects (.zrt); a picture written as a\n"
         "      project becomes its canvas, a project written as a picture is flattened;\n" +
             wrapped("pictures read: " + NamesOf(anyFormat) + "; written: " + NamesOf(writtenFormat) +
                     " (--quality as for JPEG, --lossless for every pixel kept)")},
        {{"render"},
         "  fotoviramo-cli render PROJECT.zrt OUT [--quality N] [--gif-bits 1|4|8|24]\n"
         "      the flattened composition in any picture format\n"},
        {{"effect", "filter"},
         "  fotoviramo-cli effect NAME [--PARAMETER N ...] [--seed N] IN OUT\n"
         "  fotoviramo-cli filter NAME [--PARAMETER N ...] [--seed N] IN OUT\n"
         "      one of the editor's effects or filters on the whole picture (a project\n"
         "      is flattened first); --amount is taken by the names that have it and\n"
         "      ignored by the others; a switch ([--NAME]) takes no value. Effects:\n" +
             effectList(EffectGroup::Effect) + "      Filters:\n" + effectList(EffectGroup::Filter)},
        {{"turn"},
         "  fotoviramo-cli turn 90|180|270 IN OUT\n"
         "      the picture (a project flattened) turned clockwise by so many degrees,\n"
         "      for a photograph that was taken sideways and carries no orientation\n"},
        {{"thumbnail"},
         "  fotoviramo-cli thumbnail [-s SIZE] IN OUT.png\n"
         "      the flattened picture of a project or picture, its longer side SIZE\n"
         "      pixels (128 unless told, never enlarged), written as PNG; as every\n"
         "      command, it never writes over IN nor over an existing file without\n"
         "      --overwrite (a file manager passes a fresh output path)\n"},
        {{"info"},
         "  fotoviramo-cli info FILE\n"
         "      size of a picture; canvas and layers of a project\n"},
        {{"templates"},
         "  fotoviramo-cli templates [--content DIR]\n"
         "      the template categories, by folder name and Russian name, and their\n"
         "      templates, with a collage's number of windows and the words a card suggests\n"},
        {{"card"},
         "  fotoviramo-cli card --template CATEGORY/NAME.jpg [--effect 0..3] [--content DIR]\n"
         "                     [--quality N] [--turn 90|180|270] [--no-caption] PHOTO [PHOTO...] OUT\n"
         "      the photograph in a collage template, flattened; a project (.zrt) keeps\n"
         "      the card and the photograph as layers. CATEGORY is the folder name\n"
         "      (Classic, TV, Town, Cards, Misc, Custom) or the category's Russian name\n"
         "      as \"templates\" shows it, in any case; --effect 1 makes the card\n"
         "      monochrome, 2 the photograph monochrome, 3 the photograph sepia; --turn\n"
         "      turns the photograph clockwise first; a collage template has several\n"
         "      windows, which further photographs fill in order (empty ones stay clear)\n"
         "  fotoviramo-cli card --template CATEGORY/NAME.jpg [...] --each FOLDER --out FOLDER\n"
         "                     [--per-card N]\n"
         "      one JPEG card for every photograph of FOLDER, named after it, taken in\n"
         "      the order a file manager shows their names; with --per-card N a card\n"
         "      for every N photographs, named after the first\n"
         "  fotoviramo-cli card ... --caption TEXT [--font F] [--size PT] [--colour #RRGGBB]\n"
         "                     [--align left|centre|right] [--caption-place top|bottom|X,Y]\n"
         "                     [--names FILE]\n"
         "      a caption on the card on a transparent background; \\n in TEXT starts a\n"
         "      new line; {name} in TEXT is the photograph's file name without its\n"
         "      extension, or its text in --names FILE (a line a photograph: FILE,TEXT;\n"
         "      quotes as in CSV), and {n} its number in the run. A card that suggests\n"
         "      words (\"templates\" shows them) gets them unless --caption replaces them\n"
         "      or --no-caption leaves them off; --caption takes the card's font, size,\n"
         "      colour and place for what it does not say, else Arial 30 pt, black,\n"
         "      centred lines in the middle of the card. --caption-place puts the\n"
         "      caption's middle at the top or bottom of the card or at X,Y (card\n"
         "      pixels, or per cent with %). --content DIR looks for Mixes/ in DIR\n"
         "      before the program's folder\n"},
        {{"template"},
         "  fotoviramo-cli template add CARD.png --category CATEGORY [--name NAME] [--mask MASK.png]\n"
         "      a template of your own from a picture with a transparent window (PNG, TIFF or\n"
         "      WebP with alpha, or any picture and a mask: white card, black window); written\n"
         "      to $XDG_DATA_HOME/fotoviramo/Mixes/CATEGORY, named NAME.jpg or the next\n"
         "      free number; with several windows the largest is used\n"
         "  fotoviramo-cli template remove CATEGORY/NAME[.jpg]\n"
         "      removes a template of your own, named as \"templates\" lists it, with its\n"
         "      description and in-mask (never one that comes with the program)\n"},
        {{"border"},
         "  fotoviramo-cli border [--width B] [--contour C] [--colour #RRGGBB]\n"
         "                       [--contour-colour #RRGGBB] [--ornament 1..38] IN OUT\n"
         "      a band B pixels wide (20) round the canvas, a contour C pixels wide (3)\n"
         "      next to the picture; the band is the colour (#0054E3) or the ornament\n"
         "      tiled, the contour white unless told\n"},
        {{"perspective"},
         "  fotoviramo-cli perspective --preset 0..7 [--round] IN OUT\n"
         "      the canvas drawn in one of the ready perspectives, white around it;\n"
         "      --round cuts its corners round first\n"},
        {{"print"},
         "  fotoviramo-cli print FILE... --pdf OUT.pdf [--mode original|fit|fill]\n"
         "                      [--paper A4|A5|10x15|Letter] [--landscape] [--lossless]\n"
         "  fotoviramo-cli print --each FOLDER --pdf OUT.pdf [...]\n"
         "      what \"Печать\" sends to the printer, as one PDF of a page a picture or\n"
         "      flattened project (every one of FOLDER), in the order a file manager shows\n"
         "      their names; the page laid out at 600 dots per inch: the picture one pixel\n"
         "      per dot in the middle of the page (original, the default), as large as the\n"
         "      100-dot margins allow keeping its proportions, in the middle (fit), or\n"
         "      stretched to them (fill); paper A4 portrait unless told. Pictures are stored\n"
         "      at their own resolution, as JPEG (quality 92) or, with few colours or\n"
         "      --lossless, with every pixel kept\n"},
    };
}

// The full help goes to standard error and the function returns 2. It is used both for malformed
// command lines and, through main, for an explicit --help, where main discards the 2 and exits
// with 0.
int usage() {
    std::string text =
        "usage:\n"
        "  An output file is never one of the inputs, and an existing one is replaced\n"
        "  only with --overwrite; otherwise nothing is written.\n";
    // Sections are joined in the order helpSections gives them. Each section text ends in a
    // newline, so they simply concatenate.
    for (const HelpSection& section : helpSections()) text += section.text;
    text += "  fotoviramo-cli --version\n  fotoviramo-cli COMMAND --help\n";
    std::fputs(text.c_str(), stderr);
    return 2;
}

// `COMMAND --help`: that command's part of the help, on standard output.
int commandHelp(const std::string& command) {
    // The first section that names the command wins. An unknown command falls through to the full
    // usage, which exits with 2.
    for (const HelpSection& section : helpSections())
        for (const std::string& name : section.commands)
            if (name == command) {
                std::fputs(section.text.c_str(), stdout);
                return 0;
            }
    return usage();
}

// The help as the COMMANDS section of the manual page, so that the two never differ.
std::string roff(const std::string& text) {
    // Every hyphen becomes troff's "\-" so option names render as plain hyphens. A backslash
    // becomes "\e" so it prints literally rather than starting an escape.
    std::string out;
    for (char c : text) {
        if (c == '-') out += "\\-";
        else if (c == '\\') out += "\\e";
        else out += c;
    }
    // A line beginning with a dot or an apostrophe would be read by troff as a request. The
    // zero-width "\&" in front makes it text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// Converts each help section into man-page markup: every synopsis becomes a .TP tag set in bold,
// and description lines become the tagged paragraph. The output goes to standard output so the
// build can paste it into the manual page.
int manCommands() {
    std::string out;
    for (const HelpSection& section : helpSections()) {
        // A synopsis with its continuations is one tag; two synopses in a row stand close together.
        std::string synopsis;
        // `tagged` records that a tag was just written, so a second synopsis directly after it is
        // drawn close with ".PD 0". `afterTag` asks for ".PD" to restore normal spacing before the
        // first body line.
        bool tagged = false, afterTag = false;
        // Emits the pending synopsis, if any, as one tag. In the effect section, for example, the
        // "effect" synopsis gets ".TP" and the "filter" synopsis right after it gets ".PD 0" then
        // ".TP".
        auto flush = [&] {
            if (synopsis.empty()) return;
            out += tagged ? ".PD 0\n.TP\n" : ".TP\n";
            out += ".B " + roff(synopsis) + "\n";
            synopsis.clear();
            tagged = afterTag = true;
        };
        for (size_t start = 0; start < section.text.size();) {
            size_t end = section.text.find('\n', start);
            if (end == std::string::npos) end = section.text.size();
            const std::string line = section.text.substr(start, end - start);
            start = end + 1;
            const size_t indent = line.find_first_not_of(' ');
            // Blank lines carry nothing and are skipped.
            if (indent == std::string::npos) continue;
            const std::string body = line.substr(indent);
            // An indent of exactly two starts a new synopsis. Any earlier one is flushed first, so
            // several synopses in a row each become their own tag.
            if (indent == 2) {
                flush();
                synopsis = body;
                continue;
            }
            // Lines indented past eight, such as card's continuation lines indented 21, are joined
            // to the synopsis with one space, forming a single bold tag. Without a pending
            // synopsis they fall through and are treated as body text.
            if (indent > 8 && !synopsis.empty()) {
                synopsis += " " + body;
                continue;
            }
            flush();
            // The first description line after a tag turns paragraph spacing back on, so a ".PD 0"
            // never leaks into later entries.
            if (afterTag) out += ".PD\n";
            afterTag = tagged = false;
            // List lines indented by eight, like the effect names, start on their own line with
            // two unbreakable spaces. Six-indented prose runs on as one filled paragraph.
            out += (indent == 8 ? ".br\n\\ \\ " : "") + roff(body) + "\n";
        }
        flush();
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

// Accepts only a string that std::stoi consumes completely. "12x" uses 2 of 3 characters and is
// refused, while " 12" is taken as 12 because stoi skips leading spaces.
int parseInt(const std::string& text, const char* option) {
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        // Non-numbers and values outside int both land here. Zero used characters makes the check
        // below reject them with the option's name.
        used = 0;
    }
    if (used != text.size() || text.empty()) throw std::invalid_argument(std::string(option) + " needs a whole number");
    return v;
}

// A picture turned clockwise by 90, 180 or 270 degrees: EXIF's "turn right",
// "upside down" and "turn left".
Bitmap32 turnedClockwise(const Bitmap32& picture, int degrees) {
    // EXIF orientation 6 is turned right, 3 is upside down and 8 is turned left. Applying the
    // orientation a photograph claims therefore gives the clockwise turn. Any value other than 90
    // or 180 is taken as 270.
    return ApplyOrientation(picture, degrees == 90 ? 6 : degrees == 180 ? 3 : 8);
}

int parseTurn(const std::string& text) {
    // Only the three exact spellings pass, so stoi cannot fail here. "090" or "-90" are refused
    // with the message below.
    if (text == "90" || text == "180" || text == "270") return std::stoi(text);
    throw std::invalid_argument("a turn is 90, 180 or 270 degrees clockwise");
}

// --overwrite, taken out of the arguments by main: an existing output file may be replaced.
bool gOverwrite = false;

// Two paths name the same file if the filesystem says so. Equivalence needs both to exist, so for
// a new output the comparison falls back to weakly canonical paths, which resolve "." and ".." and
// any existing prefix.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    // If canonicalising fails, the paths are treated as different rather than aborting the run.
    if (ec) return false;
    const auto cb = std::filesystem::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// Before any work: an output is never one of the run's inputs, and never an
// existing file unless --overwrite says so. Nothing has been written when this refuses.
void guardOutputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
    // Every output is checked against every input before anything is written. A clash therefore
    // stops the whole run, including a batch over a folder, with no partial results.
    for (const std::string& out : outputs) {
        for (const std::string& in : inputs)
            if (sameFile(out, in)) throw FileError(out, "the output would replace the input " + in + "; nothing was written");
        std::error_code ec;
        // symlink_status does not follow links, so a dangling symlink at the output path also
        // counts as existing and is refused without --overwrite.
        if (!gOverwrite && std::filesystem::exists(std::filesystem::symlink_status(out, ec)))
            throw FileError(out, "the file exists; add --overwrite to replace it (nothing was written)");
    }
}

// The files and save options shared by convert and render. The files are the positional arguments
// in order.
struct Job {
    std::vector<std::string> files;
    SaveOptions options;
};

// Options may sit anywhere among the files. --quality and --gif-bits consume the next argument.
// Any other word starting with "--" is rejected, and a lone "-" is kept as a file name.
Job parseJob(const std::vector<std::string>& args) {
    Job job;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--quality" || a == "--gif-bits") {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            // The option's own name goes into the error, so "--quality abc" reports "--quality
            // needs a whole number".
            int v = parseInt(args[++i], a.c_str());
            if (a == "--quality") {
                if (v < 1 || v > 100) throw std::invalid_argument("--quality must lie between 1 and 100");
                job.options.jpegQuality = v;
            } else {
                if (v != 1 && v != 4 && v != 8 && v != 24) throw std::invalid_argument("--gif-bits must be 1, 4, 8 or 24");
                job.options.gifBits = v;
            }
        } else if (a == "--lossless") {
            // This switch sets the WebP lossless flag in the save options.
            job.options.webpLossless = true;
        } else if (a.rfind("--", 0) == 0) {
            throw std::invalid_argument("unknown option " + a);
        } else {
            job.files.push_back(a);
        }
    }
    return job;
}

// Converts in two ways depending on the output extension. A project output keeps the input's
// layers through a document. Any other output is written as the flattened picture with the job's
// options.
int convert(const std::vector<std::string>& args) {
    const Job job = parseJob(args);
    if (job.files.size() != 2) return usage();
    const std::string& in = job.files[0];
    const std::string& out = job.files[1];
    // Refuses before reading, so an output equal to the input or an existing file is never
    // touched.
    guardOutputs({out}, {in});
    if (IsProjectPath(out)) {
        Document doc;
        // Opening a picture this way makes it the document's canvas, which is how a picture
        // becomes a project.
        ApplyOpenedFile(doc, ReadDocumentFile(in));
        SaveProject(doc, out);
        return 0;
    }
    SavePicture(out, ReadFlattened(in), job.options);
    return 0;
}

// Unlike convert, render insists on a project input and a picture output, and points to convert
// otherwise.
int render(const std::vector<std::string>& args) {
    const Job job = parseJob(args);
    if (job.files.size() != 2) return usage();
    if (!IsProjectPath(job.files[0])) throw std::invalid_argument("render takes a project (.zrt); use convert for pictures");
    if (IsProjectPath(job.files[1])) throw std::invalid_argument("render writes a picture; use convert to copy a project");
    guardOutputs({job.files[1]}, {job.files[0]});
    SavePicture(job.files[1], ReadFlattened(job.files[0]), job.options);
    return 0;
}

// effect and filter: the registry the editor's menu uses, on the whole
// picture (a project is flattened first), as on the canvas.
int effectOrFilter(const std::vector<std::string>& args, EffectGroup group) {
    // The first argument is the effect's name. Everything after it is options and the two files.
    if (args.empty()) return usage();
    const std::string name = args[0];
    const EffectDef* effect = FindEffect(name);
    // A name that exists only in the other group is refused, so "effect" never runs a filter and
    // "filter" never runs an effect.
    if (!effect || effect->group != group)
        throw std::invalid_argument("unknown " + std::string(group == EffectGroup::Effect ? "effect " : "filter ") + name);
    // Finds the declared parameter whose key matches an option name without its dashes, or null
    // when there is none.
    auto param = [&](const std::string& key) -> const EffectParam* {
        for (const EffectParam& p : effect->params)
            if (key == p.key) return &p;
        return nullptr;
    };
    EffectArgs values;
    // The seed defaults to 1, so a random effect gives the same result on every run unless --seed
    // changes it.
    std::uint64_t seed = 1;
    std::vector<std::string> files;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            files.push_back(a);
            continue;
        }
        const std::string key = a.substr(2);
        const EffectParam* p = param(key);
        // A switch takes no value and is on simply by being named. Every other option consumes the
        // next argument.
        if (p && p->kind == ParamKind::Switch) {  // on when named
            values.set(key, 1);
            continue;
        }
        if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
        const int v = parseInt(args[++i], a.c_str());
        // --seed is always accepted. --amount is parsed but dropped when the effect declares no
        // such parameter. Any other unknown option is refused after its value has been read.
        if (key == "seed") seed = static_cast<std::uint64_t>(v);
        else if (p) values.set(key, v);
        else if (key != "amount") throw std::invalid_argument(name + " has no option " + a);
    }
    // Exactly two plain arguments, the input and the output, must remain after the options.
    if (files.size() != 2) return usage();
    guardOutputs({files[1]}, {files[0]});
    // Passed by reference to the effect, so any randomness it uses comes from this seed.
    Random random(seed);
    SavePicture(files[1], ApplyEffect(ReadFlattened(files[0]), false, *effect, values, random));
    return 0;
}

// Prints one line of facts about a file. A project also gets a line per bitmap layer. The argument
// must be exactly one path.
int info(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    const std::string& path = args[0];
    if (IsProjectPath(path)) {
        Document doc;
        ApplyOpenedFile(doc, ReadDocumentFile(path));
        // The count covers bitmap layers only, and so does the numbering below, which skips any
        // other kind of layer.
        std::printf("%s: project, canvas %d x %d pixels, %d layer%s\n", path.c_str(), doc.canvas().width(),
                    doc.canvas().height(), doc.bitmapLayerCount(), doc.bitmapLayerCount() == 1 ? "" : "s");
        int n = 0;
        for (int i = 0; i < doc.layerCount(); ++i) {
            const Layer& l = doc.layer(i);
            if (!l.isBitmap()) continue;
            // The location is the layer's float rectangle, printed with %g. The stretch filter is
            // reported as nearest or linear, and the scaled and cropped flags are appended only
            // when set.
            std::printf("  layer %d: %d x %d pixels at (%g, %g, %g, %g), opacity %d, %s filter%s%s\n", n++,
                        l.bitmap.width(), l.bitmap.height(), static_cast<double>(l.location.left),
                        static_cast<double>(l.location.top), static_cast<double>(l.location.right),
                        static_cast<double>(l.location.bottom), l.bitmap.masterAlpha,
                        l.bitmap.filter == StretchFilter::Nearest ? "nearest" : "linear", l.scaled ? ", scaled" : "",
                        l.cropped ? ", cropped" : "");
        }
        return 0;
    }
    Bitmap32 bmp = LoadPicture(path);
    bool alpha = false;
    // Stops at the first pixel whose alpha is not 255. A fully opaque picture is scanned to the
    // end and gets no "partly transparent".
    for (size_t i = 0; i < bmp.pixelCount() && !alpha; ++i) alpha = AlphaOf(bmp.bits()[i]) != 255;
    std::printf("%s: %s picture, %d x %d pixels%s\n", path.c_str(), FormatName(SniffFileFormat(path)),
                bmp.width(), bmp.height(), alpha ? ", partly transparent" : "");
    return 0;
}

// Keeps the part after the last slash of the category's folder. A folder with no slash yields the
// whole string, because npos + 1 wraps to 0.
std::string categoryFolderName(int category) {
    const std::string folder = TemplateCategories()[static_cast<size_t>(category)].folder;
    return folder.substr(folder.rfind('/') + 1);
}

int templates(const std::vector<std::string>& args) {
    std::string content;
    for (size_t i = 0; i < args.size(); ++i) {
        // --content is the only option, and it needs a folder after it. Any other argument shows
        // the usage.
        if (args[i] == "--content" && i + 1 < args.size()) content = args[++i];
        else if (args[i] == "--content") throw std::invalid_argument("--content needs a folder");
        else return usage();
    }
    for (int c = 0; c < kTemplateCategoryCount; ++c) {
        std::printf("%d %s (%s)\n", c, categoryFolderName(c).c_str(),
                    TemplateCategories()[static_cast<size_t>(c)].name);
        for (const std::string& path : ListCategoryTemplates(c, content)) {
            // A collage's windows and the card's suggested words, where it has them.
            std::string more;
            try {
                // Reads the description file beside the template. A collage is shown with its
                // window count, but a single window is not mentioned.
                const std::vector<TemplateFrame> windows = ReadTemplateWindows(DescriptionPathFor(path));
                if (windows.size() > 1) more += "  [" + say("windows") + ": " + std::to_string(windows.size()) + "]";
                if (!windows.empty() && windows.front().caption) {
                    std::string words = windows.front().caption->text;
                    // Line breaks in the suggested words become " / ", so each template stays on
                    // one output line.
                    for (size_t at = words.find('\n'); at != std::string::npos; at = words.find('\n', at))
                        words.replace(at, 1, " / ");
                    more += "  \xC2\xAB" + words + "\xC2\xBB";
                }
            } catch (const std::exception&) {}
            std::printf("    %s/%s%s\n", categoryFolderName(c).c_str(), path.substr(path.rfind('/') + 1).c_str(),
                        more.c_str());
        }
    }
    return 0;
}

// "remove" takes exactly one name. "add" takes one card picture plus its options, and any other
// first word shows the usage.
int ownTemplate(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    if (args[0] == "remove") {
        if (args.size() != 2) return usage();
        // Resolves the name among the user's own templates and then removes that path. Both the
        // lookup and the removal report their own errors by throwing.
        const std::string path = FindOwnTemplate(args[1]);
        RemoveOwnTemplate(path);
        std::printf("removed %s\n", path.c_str());
        return 0;
    }
    if (args[0] != "add") return usage();
    std::string card, category, name, mask;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // All three options take a value. The nested conditional picks which string receives it.
        if (a == "--category" || a == "--name" || a == "--mask") {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            (a == "--category" ? category : a == "--name" ? name : mask) = args[++i];
        } else if (a.rfind("--", 0) == 0 || !card.empty()) {
            return usage();
        } else {
            card = a;
        }
    }
    if (card.empty()) return usage();
    if (category.empty()) throw std::invalid_argument("template add needs --category: " + TemplateCategoryNames());
    // The category may be given in any form TemplateCategoryByName accepts. A negative result
    // means none matched, and the error lists the valid names.
    const int index = TemplateCategoryByName(category);
    if (index < 0)
        throw std::invalid_argument("no template category " + category + "; the categories are " +
                                    TemplateCategoryNames());
    Bitmap32 picture = LoadPicture(card);
    // With a mask, the mask is combined with the loaded picture to make the transparent window.
    // Without one, the picture's own transparency is used.
    if (!mask.empty()) picture = WithMask(picture, LoadPicture(mask));
    const OwnTemplateResult made = AddOwnTemplate(picture, index, name, card);
    const Rect& b = made.window.box;
    // Reports where the window was found. If the picture had several transparent areas, it says
    // the largest was used.
    std::printf("%s: window %d x %d at %d, %d%s", made.cardPath.c_str(), b.width(), b.height(), b.left, b.top,
                made.window.perspective ? ", a quadrilateral in perspective" : "");
    if (made.window.areas > 1)
        std::printf(" (the largest of %d transparent areas)", made.window.areas);
    std::printf("\n");
    return 0;
}

// Declared here because card() parses --colour before the definition further down.
PlatformColor parseColour(const std::string& text, const char* option);

// Where the caption's middle goes on the card.
struct CaptionPlace {
    // Centre, Top and Bottom are fixed places. Point uses x and y, each in pixels or, when its
    // percent flag is set, in per cent of the card's width or height.
    enum Kind { Centre, Top, Bottom, Point } kind = Centre;
    double x = 0, y = 0;
    bool xPercent = false, yPercent = false;
};

// Everything one run of "card" needs, built by card() and then only read. cardsForFolder's threads
// share it without locking for that reason.
struct CardJob {
    std::string templatePath;
    // The --effect choice, stored as the number 0 to 3 cast to this enum.
    Mone mone = Mone::None;
    SaveOptions options;
    std::string each, outFolder;
    std::vector<std::string> files;
    int turn = 0;     // degrees clockwise
    int perCard = 1;  // --each: photographs a card
    // The caption exactly as given on the command line. The merged, ready-to-draw words are in
    // `caption` below.
    std::optional<CliCaption> captionText;
    // The words laid on every card: --caption (what it does not say taken from
    // the card's suggested words), else the card's own suggested words. Drawn
    // once when they are the same on every card.
    std::optional<CardCaption> caption;
    bool exactFamily = false;  // --font named the family: it must be installed
    bool cardCentre = false;   // no place of the card's for the words: its middle unless told
    // Set by --caption-place. Without it, captionFor keeps the card's own place or uses the card's
    // middle.
    bool placeGiven = false;
    CaptionPlace place;
    // Holds the lines of --names, whose keys may be either form. nameFor tries the full file name
    // first.
    std::map<std::string, std::string> names;  // --names: file name (and name without extension) to text
};

// The photograph's own text for {name}: its line of --names, else its file name without extension.
std::string nameFor(const CardJob& job, const std::string& photo) {
    // For "photos/IMG_1.jpg", the lookup tries "IMG_1.jpg" and then "IMG_1". If neither is listed,
    // {name} becomes "IMG_1".
    const std::filesystem::path p(photo);
    for (const std::string& key : {p.filename().string(), p.stem().string()})
        if (const auto it = job.names.find(key); it != job.names.end()) return it->second;
    return p.stem().string();
}

// Replaces every {name} and then every {n}. Each search resumes after the inserted value, so a
// name that itself contains "{n}" is not filled again by its own replacement.
std::string withPlaceholders(std::string text, const std::string& name, size_t number) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{name}", name}, {"{n}", std::to_string(number)}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

// Decides whether the words must be redrawn for each photograph or can be drawn once.
bool hasPlaceholders(const std::string& text) {
    return text.find("{name}") != std::string::npos || text.find("{n}") != std::string::npos;
}

// --names FILE: "FILE,TEXT" a line (or ';' between them), fields quoted as in
// CSV where they hold a separator; empty lines and lines starting with '#'
// are skipped. A few hundred pupils at most: the file is bounded at 1 MB.
std::map<std::string, std::string> readNames(const std::string& path) {
    // Reading stops at 1 << 20 bytes, so a larger file is refused by the reader rather than
    // loaded.
    const Bytes bytes = ReadFileBytes(path, std::uint64_t{1} << 20);
    std::string text(bytes.begin(), bytes.end());
    // A three-byte prefix at the very start is removed, so it cannot become part of the first file
    // name.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::map<std::string, std::string> names;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Windows line endings are accepted by dropping a trailing carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Starts with one empty field. Only the first unquoted comma or semicolon opens the
        // second, so later separators stay in the text: "a.jpg,Smith, Anna" maps a.jpg to "Smith,
        // Anna".
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                // Inside quotes a doubled quote stands for one quote character, so "a""b" gives
                // a"b. A single quote ends the quoted stretch.
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
                else if (c == '"') quoted = false;
                else fields.back() += c;
            } else if (c == '"') {
                quoted = true;
            } else if ((c == ',' || c == ';') && fields.size() == 1) {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        // A line with no separator, or with an empty file name, stops the run and names the line's
        // number, counting skipped lines too.
        if (fields.size() != 2 || fields[0].empty())
            throw FileError(path, "line " + std::to_string(lineNumber) + " is not FILE,TEXT");
        // If a file is listed twice, the later line wins.
        names[fields[0]] = fields[1];
    }
    return names;
}

// Turns --caption-place into a place. The words top, bottom, centre and center are fixed places.
// Anything else must be X,Y, where each number is non-negative and finite and a per-cent number is
// at most 100.
CaptionPlace parsePlace(const std::string& v) {
    CaptionPlace place;
    if (v == "top") place.kind = CaptionPlace::Top;
    else if (v == "bottom") place.kind = CaptionPlace::Bottom;
    else if (v == "centre" || v == "center") place.kind = CaptionPlace::Centre;
    else {
        const size_t comma = v.find(',');
        // Returns false unless the whole number, apart from an optional trailing %, was consumed.
        // For "50%,120", x becomes 50 per cent and y 120 pixels.
        auto number = [&](std::string t, double& out, bool& percent) {
            percent = !t.empty() && t.back() == '%';
            if (percent) t.pop_back();
            size_t used = 0;
            try {
                out = std::stod(t, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            return !t.empty() && used == t.size() && std::isfinite(out) && out >= 0 && (!percent || out <= 100);
        };
        place.kind = CaptionPlace::Point;
        // The text is split at its first comma. A missing comma or a bad number on either side
        // gives one shared error.
        if (comma == std::string::npos || !number(v.substr(0, comma), place.x, place.xPercent) ||
            !number(v.substr(comma + 1), place.y, place.yPercent))
            throw std::invalid_argument("--caption-place must be top, bottom or X,Y (pixels, or per cent with %)");
    }
    return place;
}

// Draws the words; words of the user's that the card's room for them cannot
// hold, in the card's own size, are made smaller until they fit it.
void drawCaption(CardCaption& c, const CardJob& job) {
    // Drawn once at the size asked for. The box check below decides whether to shrink.
    c.picture = RenderCaptionSource(c.source, job.exactFamily);
    // Runs at most four shrinking rounds, and only when the card gives a box. card() sets the box
    // only for --caption words without --size on a card that suggests words.
    for (int tries = 0; tries < 4 && c.boxWidth > 0 && c.boxHeight > 0; ++tries) {
        // The scale at which the picture fits both sides of the box. Dividing by at least 1
        // prevents dividing by zero for an empty drawing.
        const double fit = std::min(double(c.boxWidth) / std::max(1, c.picture.width()),
                                    double(c.boxHeight) / std::max(1, c.picture.height()));
        if (fit >= 1 || c.source.points <= 6) break;
        // With a 400-pixel box and a 500-pixel-wide drawing, fit is 0.8, so 30 pt becomes 24 pt.
        // Sizes never drop below 6 pt, and redrawing may still not fit after four rounds.
        c.source.points = std::max(6, static_cast<int>(c.source.points * fit));
        c.picture = RenderCaptionSource(c.source, job.exactFamily);
    }
}

// The card's words for this photograph: placeholders filled, drawn unless
// drawn once for every card, and placed as told, else where the card keeps
// room for them (off its windows), else in the card's middle.
CardCaption captionFor(const CardJob& job, const std::string& photo, size_t number, int cardWidth, int cardHeight) {
    // A copy, so per-photograph text and placement never change the shared job.
    CardCaption c = *job.caption;
    // An empty picture means the words were not drawn in advance because they hold placeholders.
    // They are filled in for this photograph and its number, then drawn here.
    if (c.picture.empty()) {
        for (CaptionLine& line : c.source.lines) line.text = withPlaceholders(line.text, nameFor(job, photo), number);
        drawCaption(c, job);
    }
    // Tells the caption source the card's height.
    c.source.canvasHeight = cardHeight;
    const double w = cardWidth, h = cardHeight;
    // Without --caption-place, the card's own place stays as it was. The middle is used only when
    // the card had no place for words.
    if (!job.placeGiven) {
        if (job.cardCentre) c.cx = w / 2, c.cy = h / 2;
        return c;
    }
    // At the top or bottom a twentieth of the card's height from its edge.
    const double margin = h / 20 + c.picture.height() / 2.0;
    c.cx = w / 2, c.cy = h / 2;
    switch (job.place.kind) {
        case CaptionPlace::Centre: break;
        case CaptionPlace::Top: c.cy = margin; break;
        case CaptionPlace::Bottom: c.cy = h - margin; break;
        case CaptionPlace::Point:
            // Per-cent places scale with the card. On a 1200-pixel-wide card, 25% gives x 300.
            // Pixel places are used as they are.
            c.cx = job.place.xPercent ? w * job.place.x / 100 : job.place.x;
            c.cy = job.place.yPercent ? h * job.place.y / 100 : job.place.y;
            break;
    }
    return c;
}

// As the editor does it: the photograph opened as the document and kept as
// the source photograph, then the chosen card ("Просмотр").
// A collage's further photographs go into its further windows in order.
void previewCard(Document& doc, const std::vector<std::string>& photos, const CardJob& job, size_t number = 1) {
    // The first photograph becomes the document. Its name and the card number feed the caption
    // placeholders.
    const std::string& photo = photos.front();
    // As the photograph should have stood: 90 is EXIF's "turn right", 270 its "turn left".
    auto turned = [&](Bitmap32 picture) { return job.turn ? turnedClockwise(picture, job.turn) : picture; };
    OpenedFile file = ReadDocumentFile(photo);
    file.canvas = turned(std::move(file.canvas));
    ApplyOpenedFile(doc, std::move(file));
    // The card step takes the canvas over as the photograph (moved, not copied).
    CardStepWork work = PrepareCardStep(doc, job.templatePath, job.mone);
    // Words are laid on the card only when the step reached the masked stage. Their place is
    // worked out against the prepared card's size.
    if (job.caption && work.parts.stage == CardParts::Stage::Masked)
        work.caption = captionFor(job, photo, number, work.parts.canvas.width(), work.parts.canvas.height());
    CommitCardStep(doc, std::move(work), job.templatePath, job.mone);
    const size_t windows = doc.cardSession().windows.size();
    // The window count is known only after the card is committed. Too many photographs therefore
    // fail here, before anything is written.
    if (photos.size() > windows)
        throw std::invalid_argument(job.templatePath + " has " + std::to_string(windows) + " window" +
                                    (windows == 1 ? "" : "s") + " for " + std::to_string(photos.size()) +
                                    " photographs");
    for (size_t i = 1; i < photos.size(); ++i) {
        // Each further photograph is flattened, turned the same way as the first, and put into the
        // next empty window in order.
        const int window = NextEmptyWindow(doc);
        CommitFurtherPhoto(doc, PrepareFurtherPhoto(doc, turned(ReadFlattened(photos[i])), window));
    }
}

// "Готово" and the flattened card written.
void writeCard(Document& doc, const std::string& out, const SaveOptions& options) {
    // The template is finished with the flattened document, and then the resulting canvas is
    // written. The two steps must happen in this order.
    FinishTemplate(doc, doc.Flatten(), true);
    SavePicture(out, doc.canvas(), options);
}

// A photograph is a regular file whose extension maps to a codec marked as a photograph format.
// Folders and other files are passed over.
bool isPhotograph(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const Codec* codec = CodecOf(FormatFromExtension(path.filename().string()));
    return codec && codec->photograph;
}

// How a photograph was stood upright on its way into a card, for its
// progress line: by its EXIF orientation (which its reader applies) and by
// --turn. Empty when it was taken upright and not turned.
std::string orientationFix(const std::string& photo, int turn) {
    // Orientation 1 means upright. It is also kept when the stored orientation cannot be read, so
    // such a file gets no note here.
    int exif = 1;
    try {
        exif = StoredOrientation(photo);
    } catch (const std::exception&) {
        // A file that cannot be read is told by its card.
    }
    // Indexed by the EXIF orientation value 1 to 8. Entries 0 and 1 give no note, because 1 means
    // the photograph already stands upright.
    static const char* const kByExif[9] = {
        nullptr,
        nullptr,
        "mirrored by its EXIF orientation",
        "turned 180° by its EXIF orientation",
        "turned upside down by its EXIF orientation",
        "turned and mirrored by its EXIF orientation",
        "turned 90° clockwise by its EXIF orientation",
        "turned and mirrored by its EXIF orientation",
        "turned 90° anticlockwise by its EXIF orientation",
    };
    // Under a Russian locale each part is translated separately. With orientation 6 and --turn 90,
    // the note reads "turned 90° clockwise by its EXIF orientation, turned 90° clockwise by
    // --turn".
    std::string fix = kByExif[exif] ? say(kByExif[exif]) : std::string();
    if (turn) {
        if (!fix.empty()) fix += ", ";
        fix += say("turned " + std::to_string(turn) + "° clockwise by --turn");
    }
    return fix;
}

// Every photograph of a folder, two at a time (one per core), each its own
// document; a photograph that fails is named and the rest go on.
int cardsForFolder(const CardJob& job) {
    // Only file names are kept here and joined to the folder again later, so the natural sort
    // compares names alone.
    std::vector<std::string> names;
    std::error_code ec;
    // The error code stops the listing on the first failure, and the failure is reported below.
    // Subfolders are not entered.
    for (std::filesystem::directory_iterator it(job.each, ec), end; !ec && it != end; it.increment(ec))
        if (isPhotograph(it->path())) names.push_back(it->path().filename().string());
    if (ec) throw FileError(job.each, ec.message());
    std::sort(names.begin(), names.end(), NaturalLess);
    if (names.empty()) throw FileError(job.each, "no photographs in the folder");
    // The output folder is made if it is missing. Creating it is the first thing written, and it
    // happens after the folder has proved to hold photographs.
    std::filesystem::create_directories(job.outFolder, ec);
    if (ec) throw FileError(job.outFolder, ec.message());
    // Named after the photograph; photographs that differ only in their
    // extension keep it, so no card overwrites another.
    std::map<std::string, int> stems;
    // Counts the photographs that share each name without extension. With a.jpg and a.png present,
    // their cards become a.jpg.jpg and a.png.jpg instead of both being a.jpg.
    for (const std::string& n : names) ++stems[std::filesystem::path(n).stem().string()];
    auto outName = [&](const std::string& n) {
        const std::string stem = std::filesystem::path(n).stem().string();
        return job.outFolder + "/" + (stems[stem] > 1 ? n : stem) + ".jpg";
    };
    // A card a photograph, or with --per-card N a card of N consecutive
    // photographs named after its first.
    const size_t per = static_cast<size_t>(job.perCard);
    std::vector<std::vector<std::string>> groups;
    // Splits the sorted names into consecutive runs of `per`. Five photographs with --per-card 2
    // give groups of 2, 2 and 1, and the last card leaves its second window empty.
    for (size_t i = 0; i < names.size(); i += per)
        groups.emplace_back(names.begin() + static_cast<std::ptrdiff_t>(i),
                            names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), i + per)));
    std::vector<std::string> inputs, outputs;
    for (const std::string& n : names) inputs.push_back(job.each + "/" + n);
    for (const auto& g : groups) outputs.push_back(outName(g.front()));
    // Every card's path is checked against every photograph and for existence before any thread
    // starts.
    guardOutputs(outputs, inputs);

    // Each worker takes the next unclaimed group index, so no group is made twice and none is
    // skipped.
    std::atomic<size_t> next{0};
    std::mutex print;
    // The lines come in the photographs' order: a card finished early waits
    // for those before it.
    std::vector<std::optional<std::string>> results(groups.size());
    std::vector<std::string> fixes(groups.size());
    size_t reported = 0, failed = 0;
    auto worker = [&] {
        // Claims index after index until the groups run out. The card number for {n} is the
        // group's place in the sorted order plus one.
        for (size_t i = next++; i < groups.size(); i = next++) {
            std::vector<std::string> photos;
            for (const std::string& n : groups[i]) photos.push_back(job.each + "/" + n);
            std::string error, fix;
            for (const std::string& photo : photos) {
                // Orientation notes are gathered before the card is made. With several photographs
                // per card, each note is prefixed by its file name.
                const std::string f = orientationFix(photo, job.turn);
                if (f.empty()) continue;
                if (!fix.empty()) fix += "; ";
                fix += photos.size() > 1 ? std::filesystem::path(photo).filename().string() + ": " + f : f;
            }
            try {
                // Each card gets its own document, so threads share only the read-only job.
                Document doc;
                previewCard(doc, photos, job, i + 1);
                writeCard(doc, outName(groups[i].front()), job.options);
            } catch (const std::exception& e) {
                error = ErrorLine(e, gRussian);
            }
            // Everything below runs under the lock, so results, notes, `reported` and `failed`
            // change in one thread at a time.
            const std::lock_guard<std::mutex> lock(print);
            results[i] = error;
            fixes[i] = fix;
            // Prints every finished card that directly follows the last one printed. If card 2
            // finishes before card 1, it waits until card 1's line has been printed.
            for (; reported < groups.size() && results[reported]; ++reported) {
                std::string n = groups[reported].front();
                for (size_t k = 1; k < groups[reported].size(); ++k) n += ", " + groups[reported][k];
                if (!results[reported]->empty()) {
                    ++failed;
                    // A failed card gets an error line naming all its photographs. Its progress
                    // line follows anyway, so the count still advances.
                    std::fprintf(stderr, "fotoviramo-cli: %s: %s\n", n.c_str(), say(*results[reported]).c_str());
                }
                const std::string& told = fixes[reported];
                std::fprintf(stderr, "%zu/%zu %s%s%s%s\n", reported + 1, groups.size(), n.c_str(),
                             told.empty() ? "" : " (", told.c_str(), told.empty() ? "" : ")");
            }
        }
    };
    // Uses two threads at most and one at least. hardware_concurrency may return 0, and the outer
    // max makes that one.
    const unsigned cores = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    // Starts the extra threads. The calling thread works as well, so with one core no thread is
    // created.
    for (unsigned t = 1; t < cores; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
    // Any failed card makes the exit status 1, after every other card has been tried and its line
    // printed.
    if (failed) {
        std::fprintf(stderr, "fotoviramo-cli: %s\n",
                     say(std::to_string(failed) + " of " + std::to_string(groups.size()) + " cards failed").c_str());
        return 1;
    }
    return 0;
}

// Parses the card options, merges --caption with the words the card suggests, draws fixed words
// once, and then makes either a single card or a card for each photograph of a folder.
int card(const std::vector<std::string>& args) {
    CardJob job;
    std::string name, content, namesFile;
    std::optional<CliCaption> caption;
    // Any of --caption, --font, --size, --colour or --align creates the caption. That lets the
    // check below catch styling given without --caption text.
    auto captionPart = [&]() -> CliCaption& {
        if (!caption) caption.emplace();
        return *caption;
    };
    // These flags record what the user set, so the card's own font, size, colour and alignment
    // fill in only the rest.
    bool captionText = false, fontGiven = false, sizeGiven = false, colourGiven = false, alignGiven = false;
    bool noCaption = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--template" || a == "--effect" || a == "--content" || a == "--each" || a == "--out" ||
            a == "--quality" || a == "--caption" || a == "--font" || a == "--size" || a == "--colour" ||
            a == "--align" || a == "--caption-place" || a == "--names" || a == "--turn" || a == "--per-card") {
            // Every option in the list above takes the next argument as its value, and a missing
            // value is an error.
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--caption") {
                captionPart().text = v;
                captionText = true;
            } else if (a == "--font") {
                captionPart().font = v;
                fontGiven = true;
            } else if (a == "--size") {
                const int pt = parseInt(v, "--size");
                if (pt < 1 || pt > 1000) throw std::invalid_argument("--size must lie between 1 and 1000 points");
                captionPart().points = pt;
                sizeGiven = true;
            } else if (a == "--colour") {
                // The #RRGGBB text is parsed as a platform colour and then converted to the
                // caption's colour type.
                captionPart().colour = PlatformColorToColor32(parseColour(v, "--colour"));
                colourGiven = true;
            } else if (a == "--align") {
                alignGiven = true;
                if (v == "left") captionPart().alignment = CaptionAlignment::Left;
                else if (v == "centre" || v == "center") captionPart().alignment = CaptionAlignment::Centre;
                else if (v == "right") captionPart().alignment = CaptionAlignment::Right;
                else throw std::invalid_argument("--align must be left, centre or right");
            } else if (a == "--caption-place") {
                job.place = parsePlace(v);
                job.placeGiven = true;
            } else if (a == "--names") namesFile = v;
            else if (a == "--turn") job.turn = parseTurn(v);
            else if (a == "--per-card") {
                job.perCard = parseInt(v, "--per-card");
                // A card can hold at most kMaxTemplateWindows photographs, so a larger group could
                // never fit.
                if (job.perCard < 1 || job.perCard > kMaxTemplateWindows)
                    throw std::invalid_argument("--per-card must lie between 1 and " +
                                                std::to_string(kMaxTemplateWindows));
            } else if (a == "--template") name = v;
            else if (a == "--content") content = v;
            else if (a == "--each") job.each = v;
            else if (a == "--out") job.outFolder = v;
            else if (a == "--quality") {
                const int q = parseInt(v, "--quality");
                if (q < 1 || q > 100) throw std::invalid_argument("--quality must lie between 1 and 100");
                job.options.jpegQuality = q;
            } else {
                const int e = parseInt(v, "--effect");
                if (e < 0 || e > 3) throw std::invalid_argument("--effect must be 0, 1, 2 or 3");
                // The checked number 0 to 3 maps straight onto the enum: 1 makes the card
                // monochrome, 2 the photograph monochrome and 3 the photograph sepia.
                job.mone = static_cast<Mone>(e);
            }
        } else if (a == "--lossless") {
            job.options.webpLossless = true;
        } else if (a == "--no-caption") {
            noCaption = true;
        } else if (a.rfind("--", 0) == 0) {
            throw std::invalid_argument("unknown option " + a);
        } else {
            job.files.push_back(a);
        }
    }
    // The checks below run in this order before the template is looked up. A misuse of options is
    // therefore reported even if the template does not exist.
    if (name.empty()) throw std::invalid_argument("card needs --template CATEGORY/NAME.jpg");
    if (caption && !captionText)
        throw std::invalid_argument("--font, --size, --colour, --align and --caption-place go with --caption TEXT");
    if (noCaption && (captionText || job.placeGiven))
        throw std::invalid_argument("--no-caption goes without --caption and --caption-place");
    // --names only makes sense when the caption text contains {name}, which is the only thing it
    // fills.
    if (!namesFile.empty() && (!caption || caption->text.find("{name}") == std::string::npos))
        throw std::invalid_argument("--names FILE goes with a --caption that says {name}");
    // Resolved with --content searched first. The path is also where the description file is
    // looked for.
    job.templatePath = FindTemplate(name, content);
    if (!namesFile.empty()) job.names = readNames(namesFile);
    job.captionText = caption;
    // The card's suggested words, when it has some: a description the card
    // step cannot use is reported by the step itself.
    std::optional<CardCaption> suggested;
    // A description that is missing or unreadable leaves the card without suggested words. The
    // card step reports a real problem with it later.
    try {
        if (const auto s = ReadTemplateDescription(DescriptionPathFor(job.templatePath)).caption)
            suggested = CardCaptionOf(*s, 0);
    } catch (const std::exception&) {}
    const bool cardSaysWhere = suggested.has_value();
    if (caption) {
        CliCaption c = *caption;
        if (suggested) {
            const CaptionSource& s = suggested->source;
            // Each caption property the user did not give is taken from the card's suggested
            // words: the family, size, text colour and the first line's alignment.
            if (!fontGiven) c.font = s.family;
            if (!sizeGiven) c.points = s.points;
            if (!colourGiven) c.colour = s.style.text;
            if (!alignGiven && !s.lines.empty()) c.alignment = s.lines.front().alignment;
        }
        CardCaption words;
        words.source = CliCaptionSource(c);
        // Bold, italic and underline belong to the card's font, so they are copied only when the
        // user kept that font.
        if (suggested && !fontGiven) {
            words.source.bold = suggested->source.bold;
            words.source.italic = suggested->source.italic;
            words.source.underline = suggested->source.underline;
        }
        // The card's place for its words is kept. --caption-place replaces it later in captionFor.
        if (suggested) words.cx = suggested->cx, words.cy = suggested->cy;
        // The card's room for its words bounds words in the card's own size.
        if (suggested && !sizeGiven) words.boxWidth = suggested->boxWidth, words.boxHeight = suggested->boxHeight;
        job.caption = std::move(words);
        // An explicit --font must be installed. Otherwise, drawing may fall back to another
        // family.
        job.exactFamily = fontGiven;
    } else if (!noCaption && suggested) {
        job.caption = std::move(suggested);
        // A zero box tells drawCaption not to shrink, so the card's words keep the size the card
        // gives them.
        job.caption->boxWidth = job.caption->boxHeight = 0;  // the card's own words, as it drew them
    } else if (job.placeGiven) {
        // --caption-place with neither --caption nor suggested words has nothing to place.
        throw std::invalid_argument("--font, --size, --colour, --align and --caption-place go with --caption TEXT");
    }
    // Only words on a card that names no place of its own are centred by default.
    job.cardCentre = job.caption && !cardSaysWhere;
    // Text is drawn only while this lives; it is made here, before the cards' threads.
    std::optional<CaptionDrawing> drawing;
    // Made on this thread and kept alive until card() returns, which covers the worker threads
    // joined inside cardsForFolder.
    if (job.caption) drawing.emplace();
    // Words without placeholders are drawn once for every card.
    if (job.caption && !(caption && hasPlaceholders(caption->text))) drawCaption(*job.caption, job);
    if (!job.each.empty() || !job.outFolder.empty()) {
        // --each and --out must come together and exclude plain files. Any one of them alone is
        // refused.
        if (job.each.empty() || job.outFolder.empty() || !job.files.empty())
            throw std::invalid_argument("--each FOLDER goes with --out FOLDER and no other files");
        return cardsForFolder(job);
    }
    if (job.perCard != 1) throw std::invalid_argument("--per-card N goes with --each FOLDER");
    if (job.files.size() < 2) return usage();
    // The last plain argument is the output, and the rest are photographs for the windows in
    // order. Fewer than two arguments show the usage.
    const std::string out = job.files.back();
    job.files.pop_back();
    guardOutputs({out}, job.files);
    Document doc;
    previewCard(doc, job.files, job);
    // A project output keeps the card and the photographs as layers. Any other output is finished
    // and flattened by writeCard.
    if (IsProjectPath(out)) SaveProject(doc, out);
    else writeCard(doc, out, job.options);
    return 0;
}

// "#RRGGBB" as the platform colour the border dialog keeps.
PlatformColor parseColour(const std::string& text, const char* option) {
    // Accepts exactly seven characters: # followed by six hex digits in either case. "#fff" or
    // "FF0000" are refused.
    const bool ok = text.size() == 7 && text[0] == '#' &&
                    text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) throw std::invalid_argument(std::string(option) + " needs a colour written #RRGGBB");
    // The six digits give 0xRRGGBB. The top byte is then set to 0xFF, so "#FF8000" becomes
    // 0xFFFF8000 before conversion.
    const std::uint32_t rgb = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    return Color32ToPlatformColor(0xFF000000u | rgb);
}

// A picture, or a project with its layers, ready for a command on its canvas.
void openForCanvas(Document& doc, const std::string& in) {
    ApplyOpenedFile(doc, ReadDocumentFile(in));
    // Drops any selection the opened file brought, before the command works on the canvas.
    doc.SetSelection(nullptr);
}

// A project output keeps the document's layers. Other outputs are flattened and saved with default
// options, so border and perspective take no --quality.
void writeDocument(Document& doc, const std::string& out) {
    if (IsProjectPath(out)) SaveProject(doc, out);
    else SavePicture(out, doc.Flatten());
}

// Reads the border options, checks them against each other, and applies the border to the opened
// canvas before writing.
int border(const std::vector<std::string>& args) {
    BorderSettings s;
    bool contourGiven = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            files.push_back(a);
            continue;
        }
        // Every border option takes a value, so an unknown one still consumes the next argument
        // before it is refused.
        if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--width") s.width = parseInt(v, "--width");
        else if (a == "--contour") s.contour = parseInt(v, "--contour"), contourGiven = true;
        else if (a == "--colour") s.bandColour = parseColour(v, "--colour");
        else if (a == "--contour-colour") s.contourColour = parseColour(v, "--contour-colour");
        else if (a == "--ornament") s.ornament = parseInt(v, "--ornament");
        else throw std::invalid_argument("border has no option " + a);
    }
    if (files.size() != 2) return usage();
    if (s.width < 1 || s.width > 10000) throw std::invalid_argument("--width must lie between 1 and 10000");
    // The contour lies inside the band; left to its default it narrows with a narrow band.
    if (!contourGiven) s.contour = std::min(s.contour, s.width - 1);
    if (s.contour < 0 || s.contour > s.width - 1)
        throw std::invalid_argument("--contour must lie between 0 and the band width less one (" +
                                    std::to_string(s.width - 1) + ")");
    // Ornament 0 passes this range check and skips the file check below. A number from 1 up must
    // name an existing ornament file.
    if (s.ornament < 0 || s.ornament > 38) throw std::invalid_argument("--ornament must lie between 1 and 38");
    if (s.ornament > 0 && !std::filesystem::is_regular_file(OrnamentPath(s.ornament)))
        throw std::invalid_argument("no ornament " + OrnamentPath(s.ornament));
    guardOutputs({files[1]}, {files[0]});
    Document doc;
    openForCanvas(doc, files[0]);
    ApplyBorder(doc, s);
    writeDocument(doc, files[1]);
    return 0;
}

int perspective(const std::vector<std::string>& args) {
    int preset = -1;
    bool round = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --round is a flag and --preset takes a value. Any other double-dash word is refused, and
        // everything else is a file.
        if (a == "--round") round = true;
        else if (a == "--preset") {
            if (i + 1 >= args.size()) throw std::invalid_argument("--preset needs a value");
            preset = parseInt(args[++i], "--preset");
            if (preset < 0 || preset >= kPerspectivePresetCount) throw std::invalid_argument("--preset must lie between 0 and 7");
        } else if (a.rfind("--", 0) == 0) throw std::invalid_argument("perspective has no option " + a);
        else files.push_back(a);
    }
    // Checked before the file count, so a missing preset is named even when the files are also
    // wrong.
    if (preset < 0) throw std::invalid_argument("perspective needs --preset 0..7");
    if (files.size() != 2) return usage();
    guardOutputs({files[1]}, {files[0]});
    Document doc;
    openForCanvas(doc, files[0]);
    ApplyPresetPerspective(doc, preset, round);
    writeDocument(doc, files[1]);
    return 0;
}

// Takes exactly the degrees, the input and the output, in that order. Options are not accepted.
int turn(const std::vector<std::string>& args) {
    if (args.size() != 3) return usage();
    const int degrees = parseTurn(args[0]);
    guardOutputs({args[2]}, {args[1]});
    Document doc;
    openForCanvas(doc, args[1]);
    // A project is flattened and then turned, and the output is always a picture with default save
    // options.
    SavePicture(args[2], turnedClockwise(doc.Flatten(), degrees));
    return 0;
}

// thumbnail: what file managers show for a project; the project's pictures
// are reduced as they are read, so a large project is never held whole.
int thumbnail(const std::vector<std::string>& args) {
    // The default longest side is 128 pixels, and -s or --size may set 1 to 4096.
    int size = 128;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-s" || a == "--size") {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            size = parseInt(args[++i], a.c_str());
            if (size < 1 || size > 4096) throw std::invalid_argument(a + " must lie between 1 and 4096");
        } else if (a.rfind("-", 0) == 0 && a.size() > 1) {
            throw std::invalid_argument("thumbnail has no option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return usage();
    guardOutputs({files[1]}, {files[0]});
    // The thumbnail is made at the requested size from the input, encoded as PNG with the input
    // path, and then written through WriteFileAtomic.
    WriteFileAtomic(files[1], ThumbnailPng(MakeThumbnail(files[0], size), files[0]));
    return 0;
}

// print: the print dialog's placement on a page of the paper, and the picture
// it would send, written as a PDF instead of to a printer: a page a picture or
// project, in the order a file manager shows their names. Pages are written as
// they are made, one picture in memory at a time; a file that cannot be read
// is named and the others are printed.
int printToPdf(const std::vector<std::string>& args) {
    std::string out, each;
    PrintMode mode = PrintMode::Original;
    PrintPaper paper = PrintPaper::A4;
    bool landscape = false;
    PdfStorage storage = PdfStorage::Auto;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --landscape and --lossless are flags. Every other double-dash option takes a value.
        if (a == "--landscape") {
            landscape = true;
            continue;
        }
        if (a == "--lossless") {
            storage = PdfStorage::Lossless;
            continue;
        }
        if (a.rfind("--", 0) != 0) {
            files.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--pdf") out = v;
        else if (a == "--each") each = v;
        else if (a == "--mode") {
            if (v == "original") mode = PrintMode::Original;
            else if (v == "fit") mode = PrintMode::Fit;
            else if (v == "fill") mode = PrintMode::Fill;
            else throw std::invalid_argument("--mode must be original, fit or fill");
        } else if (a == "--paper") {
            // The paper key is looked up by PaperOfKey, and an unknown key is refused with the
            // list of papers.
            const std::optional<PrintPaper> p = PaperOfKey(v);
            if (!p) throw std::invalid_argument("--paper must be A4, A5, 10x15 or Letter");
            paper = *p;
        } else throw std::invalid_argument("print has no option " + a);
    }
    if (!each.empty()) {
        if (!files.empty()) throw std::invalid_argument("--each FOLDER goes with no other files");
        std::error_code ec;
        // Collects photographs and regular project files from the folder, without entering
        // subfolders. The listing's first error stops it and is reported below.
        for (std::filesystem::directory_iterator it(each, ec), end; !ec && it != end; it.increment(ec))
            if (isPhotograph(it->path()) || (IsProjectPath(it->path().string()) && it->is_regular_file(ec)))
                files.push_back(each + "/" + it->path().filename().string());
        if (ec) throw FileError(each, ec.message());
        if (files.empty()) throw FileError(each, "no pictures or projects in the folder");
    }
    if (files.empty()) return usage();
    if (out.empty()) throw std::invalid_argument("print needs --pdf OUT.pdf");
    // The natural sort orders the pages as a file manager would. stable_sort keeps names that
    // compare equal in the order they were given.
    std::stable_sort(files.begin(), files.end(), NaturalLess);
    guardOutputs({out}, files);
    size_t failed = 0;
    // All pages are written inside the sink WriteFileAtomic provides. An exception thrown in here
    // ends the write and is passed up to main.
    WriteFileAtomic(out, [&](const ByteSink& sink) {
        PdfWriter pdf(sink);
        for (size_t n = 0; n < files.size(); ++n) {
            const std::string& in = files[n];
            // Progress goes to standard error only when there is more than one file. The placement
            // lines go to standard output.
            if (files.size() > 1) std::fprintf(stderr, "%zu/%zu %s\n", n + 1, files.size(), in.c_str());
            Bitmap32 composite;
            try {
                // Only the core's Error from reading is skipped over. A failure while adding a
                // page ends the whole run instead.
                composite = ReadFlattened(in);
            } catch (const Error& e) {
                // Only reading is passed over: a page half written would spoil the file.
                ++failed;
                std::fprintf(stderr, "fotoviramo-cli: %s\n", ErrorLine(e, gRussian).c_str());
                continue;
            }
            // Works out where the picture goes on the chosen paper and orientation for its pixel
            // size, according to the mode.
            const PaperPlacement p = PlaceOnPaper(paper, landscape, mode, composite.width(), composite.height());
            pdf.AddPage(p.page, composite, storage);
            const PrintRect r = PrintedRect(p.layout.placement);
            std::printf("%s: %d x %d dots at (%d, %d) on a page of %d x %d dots, %d dots per inch\n", in.c_str(),
                        r.width, r.height, r.x, r.y, p.layout.pageWidth(), p.layout.pageHeight(),
                        p.layout.resolution());
        }
        // If every file failed, no page exists. Throwing here fails the whole write, and main
        // exits with 1.
        if (pdf.pageCount() == 0) throw FileError(out, "no page could be printed; nothing was written");
        pdf.Finish();
    });
    // Some pages were written, but a skipped file still makes the exit status 1.
    if (failed) {
        std::fprintf(stderr, "fotoviramo-cli: %s\n",
                     say(std::to_string(failed) + " of " + std::to_string(files.size()) + " files could not be printed")
                         .c_str());
        return 1;
    }
    return 0;
}

// What the installed files say of the formats, made from the codec table by
// the build (manual pages, the desktop entry, bash's completion): "read" and
// "written" name them, "mime" gives their types as a desktop entry lists
// them, "extensions" every extension in both cases as a pattern's choices,
// "man-written" the written formats' extensions as lines of a manual page.
int formats(const std::string& kind) {
    // Each kind writes its text and a closing newline to standard output. An unknown kind throws,
    // so main exits with 2.
    std::string out;
    if (kind == "read") {
        out = NamesOf(anyFormat) + "\n";
    } else if (kind == "written") {
        out = NamesOf(writtenFormat, "or") + "\n";
    } else if (kind == "mime") {
        for (const Codec& c : Codecs()) out += c.mimeTypes;
        out += "\n";
    } else if (kind == "extensions") {  // "gif|GIF|jpg|JPG|…", a pattern of bash's completion
        for (const Codec& c : Codecs())
            for (const std::string& e : c.extensions) {
                // The first character of each extension is dropped, so an extension stored as
                // ".gif" gives "gif|GIF". Bars separate all entries, across every codec.
                const std::string lower = e.substr(1);
                std::string upper = lower;
                for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                if (!out.empty()) out += '|';
                out += lower;
                out += '|';
                out += upper;
            }
        out += "\n";
    } else if (kind == "man-written") {
        for (const Codec& c : Codecs())
            if (writtenFormat(c)) out += ".IR " + c.extensions.front() + " ,\n";
    } else {
        throw std::invalid_argument("--formats takes read, written, mime, extensions or man-written");
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a command the usage is shown and the exit status is 2.
    if (argc < 2) return usage();
    const std::string command = argv[1];
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        // --overwrite is taken out wherever it stands, so no command's parser ever sees it and it
        // applies to any command.
        if (std::string(argv[i]) == "--overwrite") gOverwrite = true;
        else args.emplace_back(argv[i]);
    }
    try {
        // --help or -h anywhere after the command shows that command's help and nothing else runs.
        // An unknown command then gets the full usage.
        if (std::find(args.begin(), args.end(), "--help") != args.end() ||
            std::find(args.begin(), args.end(), "-h") != args.end())
            return commandHelp(command);
        if (command == "--man-commands") return manCommands();
        // --formats needs exactly one word after it. Otherwise it falls through to "unknown
        // command".
        if (command == "--formats" && args.size() == 1) return formats(args[0]);
        if (command == "turn") return turn(args);
        if (command == "convert") return convert(args);
        if (command == "info") return info(args);
        if (command == "render") return render(args);
        if (command == "effect") return effectOrFilter(args, EffectGroup::Effect);
        if (command == "filter") return effectOrFilter(args, EffectGroup::Filter);
        if (command == "templates") return templates(args);
        if (command == "card") return card(args);
        if (command == "template") return ownTemplate(args);
        if (command == "border") return border(args);
        if (command == "perspective") return perspective(args);
        if (command == "print") return printToPdf(args);
        if (command == "thumbnail") return thumbnail(args);
        if (command == "--version" || command == "-V") {
            std::printf("fotoviramo-cli %s\n", VIRAMO_VERSION);
            return 0;
        }
        if (command == "--help" || command == "-h" || command == "help") {
            // Asked-for help exits with 0, even though usage() returns 2 for misuse.
            usage();
            return 0;
        }
        std::fprintf(stderr, "fotoviramo-cli: %s\n",
                     say("unknown command " + command + " (fotoviramo-cli --help lists them)").c_str());
        return 2;
    } catch (const FilterError& e) {
        std::fprintf(stderr, "fotoviramo-cli: %s\n", ErrorLine(e, gRussian).c_str());
        return 1;
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "fotoviramo-cli: %s\n", ErrorLine(e, gRussian).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fotoviramo-cli: %s\n", ErrorLine(e, gRussian).c_str());
        return 1;
    }
}
