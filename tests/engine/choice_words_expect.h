#pragma once

#include "engine/fuzzy_choices_p.h"

#include <algorithm>
#include <gtest/gtest.h>

// Two lists of choices prepared apart hold the same words, numbers, postings,
// sizes and letter counts.
inline void expectSameChoiceWords(const engine::ChoiceWords &a, const engine::ChoiceWords &b)
{
    ASSERT_EQ(a.vocabulary(), b.vocabulary());
    for (int id = 0; id < a.vocabularySize(); ++id) {
        EXPECT_EQ(a.idOf(a.vocabulary()[id]), b.idOf(b.vocabulary()[id]));
        EXPECT_EQ(a.codePoints(id), b.codePoints(id));
        EXPECT_TRUE(std::ranges::equal(a.choicesWith(id), b.choicesWith(id)));
    }
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype choice = 0; choice < a.size(); ++choice) {
        EXPECT_TRUE(std::ranges::equal(a.wordsOf(choice), b.wordsOf(choice)));
        EXPECT_EQ(a.joinedLength(choice), b.joinedLength(choice));
        EXPECT_EQ(a.wordCount(choice), b.wordCount(choice));
        // Equal counts share all they have, each with the other and with itself.
        EXPECT_EQ(a.letters(choice).sharedWith(b.letters(choice)), b.letters(choice).sharedWith(b.letters(choice)));
        EXPECT_EQ(a.letters(choice).sharedWith(a.letters(choice)), b.letters(choice).sharedWith(b.letters(choice)));
    }
}
