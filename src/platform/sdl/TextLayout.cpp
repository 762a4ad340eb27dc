/*
 * Splits styled runs into words, blanks and line breaks, packs these into lines by measured width,
 * then places the resulting pieces and the caret in the box. Lines and their sizes are settled
 * first, because a middle or lower anchor needs the total height before any line can get its top.
 * Shortening with an ellipsis is a separate operation that searches for the longest prefix that
 * still fits. Lines point into the token vector, so it must stay unchanged while they are in use.
 */
#include "platform/sdl/TextLayout.hpp"

#include <algorithm>

namespace peelora {

namespace {

enum class TokenKind { Word, Space, Newline };

struct Token {
  TokenKind kind;
  size_t run;
  std::string text;
  size_t offset;  // byte offset in the runs put together
};

// A token never spans two runs, so a word whose letters change size midway is several tokens and
// may wrap between them. "ab  c\n" gives "ab", two blanks, "c" and a newline at offsets 0, 2, 4
// and 5.
std::vector<Token> tokenize(const std::vector<TextRun>& runs) {
  std::vector<Token> tokens;
  size_t offset = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string& text = runs[r].text;
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '\n') {
        tokens.push_back({TokenKind::Newline, r, "\n", offset + i});
        ++i;
        continue;
      }
      const bool space = c == ' ' || c == '\t';
      size_t end = i;
      while (end < text.size() && text[end] != '\n' && ((text[end] == ' ' || text[end] == '\t') == space)) ++end;
      tokens.push_back({space ? TokenKind::Space : TokenKind::Word, r, text.substr(i, end - i), offset + i});
      i = end;
    }
    offset += text.size();
  }
  return tokens;
}

struct Line {
  std::vector<const Token*> tokens;
};

// A font size for empty lines and an empty label: the size of the run the line falls in.
float sizeOfRun(const std::vector<TextRun>& runs, size_t run) {
  if (runs.empty()) return 0;
  return runs[std::min(run, runs.size() - 1)].fontSize;
}

}  // namespace

TextLayout TextLayout::layout(const std::vector<TextRun>& runs, float boxWidth, float boxHeight, TextAnchor anchor,
                              bool wrap, int caretIndex, const Measure& measure) {
  const std::vector<Token> tokens = tokenize(runs);

  // Break into lines. A wrapped line drops the spaces at the break.
  std::vector<Line> lines(1);
  // The run in which each line began, kept in step with lines; it supplies the font size when a
  // line ends up with no pieces.
  std::vector<size_t> lineRun(1, 0);
  float x = 0;
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::Newline) {
      lines.emplace_back();
      lineRun.push_back(token.run);
      x = 0;
      continue;
    }
    const float w = measure(token.text, runs[token.run].fontSize).width;
    // With a box of 100, a word of 30 at x 80 would end at 110 and so starts a new line. The x > 0
    // test lets a word wider than the box overflow from the line's start instead of leaving an
    // empty line above it. Blanks never cause a break themselves.
    if (token.kind == TokenKind::Word && wrap && x > 0 && x + w > boxWidth) {
      // Left in place, these blanks would count in the line's width and shift centred and
      // right-aligned text. Blanks before a newline or at the end of the text do stay.
      while (!lines.back().tokens.empty() && lines.back().tokens.back()->kind == TokenKind::Space) {
        lines.back().tokens.pop_back();
      }
      lines.emplace_back();
      lineRun.push_back(token.run);
      x = 0;
    }
    lines.back().tokens.push_back(&token);
    x += w;
  }

  TextLayout result;
  struct Placed {
    Piece piece;
    size_t firstOffset;
    size_t run;
  };
  std::vector<std::vector<Placed>> placedLines;
  std::vector<float> lineWidths;
  std::vector<float> lineAscents;
  std::vector<float> lineHeights;
  for (size_t l = 0; l < lines.size(); ++l) {
    // Merge neighbouring tokens of one run into one piece, so each piece is measured (and drawn) whole.
    std::vector<Placed> placed;
    // Tokens of one run on one line are adjacent in the source text, so a piece's first offset and
    // byte length describe its exact range, which the caret search relies on.
    for (const Token* token : lines[l].tokens) {
      if (!placed.empty() && placed.back().run == token->run) {
        placed.back().piece.text += token->text;
      } else {
        placed.push_back({Piece{token->text, runs[token->run].fontSize}, token->offset, token->run});
      }
    }
    float lineWidth = 0;
    float ascent = 0;
    float height = 0;
    for (Placed& p : placed) {
      const Metrics m = measure(p.piece.text, p.piece.fontSize);
      p.piece.x = lineWidth;
      p.piece.width = m.width;
      p.piece.height = m.height;
      p.piece.y = m.ascent;  // ascent for now; the line's top is added below
      lineWidth += m.width;
      ascent = std::max(ascent, m.ascent);
      height = std::max(height, m.height);
    }
    // A line without pieces still takes up height, measured from an empty string in its run's
    // size.
    if (placed.empty()) {
      const Metrics m = measure("", sizeOfRun(runs, lineRun[l]));
      ascent = m.ascent;
      height = m.height;
    }
    placedLines.push_back(std::move(placed));
    lineWidths.push_back(lineWidth);
    lineAscents.push_back(ascent);
    lineHeights.push_back(height);
    result.width_ = std::max(result.width_, lineWidth);
    result.height_ += height;
  }

  const int column = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(anchor) / 3;      // 0 upper, 1 middle, 2 lower
  // Text taller than the box gives a negative top: 30 high in a box of 20, middle anchored, starts
  // at -5 and sticks out equally at both ends.
  const float top = row == 0 ? 0 : row == 1 ? (boxHeight - result.height_) / 2 : boxHeight - result.height_;
  auto leftOf = [&](size_t line) {
    return column == 0 ? 0 : column == 1 ? (boxWidth - lineWidths[line]) / 2 : boxWidth - lineWidths[line];
  };
  float lineTop = top;
  const size_t caretAt = caretIndex < 0 ? 0 : static_cast<size_t>(caretIndex);
  for (size_t l = 0; l < placedLines.size(); ++l) {
    const float left = leftOf(l);
    for (Placed& p : placedLines[l]) {
      p.piece.x += left;
      // Pieces share a baseline: where the line's ascent is 20, a piece with ascent 12 starts 8
      // below the line's top.
      p.piece.y = lineTop + (lineAscents[l] - p.piece.y);
      // Both ends of a piece count and the first match wins, so a caret between runs "ab" and "cd"
      // at index 2 sits after "b" and takes that line's height.
      if (caretIndex >= 0 && !result.caret_ && caretAt >= p.firstOffset &&
          caretAt <= p.firstOffset + p.piece.text.size()) {
        const std::string prefix = p.piece.text.substr(0, caretAt - p.firstOffset);
        result.caret_ = Caret{p.piece.x + measure(prefix, p.piece.fontSize).width, lineTop, lineHeights[l]};
      }
      result.pieces_.push_back(std::move(p.piece));
    }
    lineTop += lineHeights[l];
  }
  if (caretIndex >= 0 && !result.caret_) {
    // Empty text, or the caret sits after a line break or a dropped space: put it at the end of
    // the last line.
    const size_t l = placedLines.size() - 1;
    // By now lineTop is below the last line, hence the subtraction. There is always a last line,
    // as lines starts with one.
    result.caret_ = Caret{leftOf(l) + lineWidths[l], lineTop - lineHeights[l], lineHeights[l]};
  }
  return result;
}

namespace {

constexpr const char* ELLIPSIS = "\u2026";

// UTF-8 continuation bytes have the form 10xxxxxx: "é" is C3 A9, and no cut may fall before the
// A9.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `bytes` bytes of the runs put together.
std::vector<TextRun> prefixOf(const std::vector<TextRun>& runs, size_t bytes) {
  std::vector<TextRun> out;
  for (const TextRun& run : runs) {
    if (bytes == 0) break;
    const size_t take = std::min(bytes, run.text.size());
    out.push_back(TextRun{run.text.substr(0, take), run.fontSize});
    bytes -= take;
  }
  return out;
}

}  // namespace

std::vector<TextRun> TextLayout::ellipsize(const std::vector<TextRun>& runs, float boxWidth, const Measure& measure) {
  auto widthOf = [&](const std::vector<TextRun>& parts) {
    float w = 0;
    for (const TextRun& part : parts) w += measure(part.text, part.fontSize).width;
    return w;
  };
  if (runs.empty() || widthOf(runs) <= boxWidth) return runs;
  std::string all;
  for (const TextRun& run : runs) all += run.text;
  std::vector<size_t> cuts;  // byte counts that end on a character boundary
  // Neither 0 nor the full length is listed: the full text is already known not to fit, and 0 is
  // the fallback when no cut does.
  for (size_t i = 1; i < all.size(); ++i) {
    if (!isContinuationByte(all[i])) cuts.push_back(i);
  }
  // Trailing blanks are trimmed back through the runs, dropping those left empty, so the ellipsis
  // follows a visible character in that character's size. With nothing left it stands alone in the
  // first run's size.
  auto cutAt = [&](size_t bytes) {
    std::vector<TextRun> cut = prefixOf(runs, bytes);
    while (!cut.empty()) {
      std::string& text = cut.back().text;
      // For a text of blanks only, the search returns npos, and adding 1 wraps to 0, so everything
      // is erased.
      text.erase(text.find_last_not_of(" \t") + 1);
      if (!text.empty()) break;
      cut.pop_back();
    }
    const float size = cut.empty() ? runs.front().fontSize : cut.back().fontSize;
    if (cut.empty()) {
      cut.push_back(TextRun{ELLIPSIS, size});
    } else {
      cut.back().text += ELLIPSIS;
    }
    return cut;
  };
  // The longest cut that fits; widths grow with the cut, so a binary search finds it.
  size_t low = 0;
  // low is how many of the cuts are known to fit. mid rounds up so that each step makes progress:
  // with low 3 and high 4, rounding down would test 3 again and never finish.
  size_t high = cuts.size();
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (widthOf(cutAt(cuts[mid - 1])) <= boxWidth) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // When not even the shortest cut fits, the ellipsis is returned alone, even if it is wider than
  // the box.
  return cutAt(low == 0 ? 0 : cuts[low - 1]);
}

}  // namespace peelora
