#pragma once
// The little Markdown the project's documents use, written as a manual page in troff (man macros):
// headings (# becomes a section, ## a subsection, deeper ones a bold line), paragraphs, fenced code
// blocks, "- " lists, tables (each row a tagged paragraph), `code`, **bold**, *italic*, links (their
// text), images and one-line <!-- comments --> (left out), backslash escapes. Characters outside ASCII become groff's
// \[uXXXX].
#include <string>

namespace tarnwick {

std::string troffOfMarkdown(const std::string& markdown);

// The body of the section headed `heading` (exact text, any level): the lines up to the next heading
// of the same or a higher level, its own subheadings raised so that the first level below it is `##`;
// without `subsections`, only the lines before its first subheading.
// Throws std::runtime_error when no heading, or more than one, has that text.
std::string markdownSection(const std::string& markdown, const std::string& heading, bool subsections);

// Plain text (a program's help) as Markdown that reads back as the same words: punctuation escaped,
// indented option lines ("  --name  text", the text going on in deeper indented lines) as a table
// of the options, other indented lines kept as they are in a code block.
std::string markdownOfPlainText(const std::string& text);

}  // namespace tarnwick
