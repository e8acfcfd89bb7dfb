#pragma once
// The addresses behind the help and web-link commands, kept in one place.
// The pages are the program's own help, under its folder.

namespace links {
inline constexpr const char* kSupportMail = "mailto:support@fotoviramo.example";
inline constexpr const char* kHelpPage = "Help/index.html";
inline constexpr const char* kSupport = "Help/support.html";
inline constexpr const char* kExamples = "Help/examples.html";
inline constexpr const char* kTemplates = "Help/templates.html";
inline constexpr const char* kSite = "Help/about.html";
}  // namespace links
