// Pairs of six-character locators, the usual line of a batch, answered
// from tables of the grid's columns and rows, made on first use: a row's
// sine and cosine and every centre's and edge's text are made once, not
// once a pair.
#ifndef ZARV_CLI_ANSWER_GRID_HPP
#define ZARV_CLI_ANSWER_GRID_HPP

#include <string_view>

#include "cli/answer/answer.hpp"
#include "cli/settings.hpp"

namespace zarv {

// Answers two words, as answer_pair does, when both are six-character
// locators (either case; "-" for A stands for the home locator when that
// is one); false otherwise, and `pair` is then of no use.
bool answer_grid_pair(std::string_view word_a, std::string_view word_b,
                      const Settings &settings, GridPair &pair);

}  // namespace zarv

#endif
