// The two result types: a failure given back must be heard.
#include "common/error.h"

#include <gtest/gtest.h>

#include "common/invariant.h"

#include <string>
#include <utility>

namespace rompack {
namespace {

Outcome failing(std::string message) {
    return Failure{std::move(message), 5};
}

Expected<int> failing_value(std::string message) {
    return Failure{std::move(message), 5};
}

TEST(Results, RaiseTheirFailureAsTheAskedError) {
    EXPECT_THROW(failing("x").or_throw(), SystemError);
    EXPECT_THROW(failing("x").or_throw<InputError>(), InputError);
    EXPECT_NO_THROW(Outcome().or_throw());
    try {
        static_cast<void>(failing_value("cannot read A.COM").value_or_throw());
        ADD_FAILURE() << "no error raised";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.message(), "cannot read A.COM");
        EXPECT_EQ(error.error(), 5);
    }
    EXPECT_EQ(Expected<int>(7).value_or_throw(), 7);
}

#ifndef NDEBUG
TEST(ResultsDeathTest, AFailureThatIsNeverLookedAtAbortsADebugRun) {
    // Each way a failure can be lost: dropped where it was stored, stored
    // over, or copied and the copy forgotten.
    EXPECT_DEATH({ Outcome kept = failing("stored"); }, "was never looked at: stored");
    EXPECT_DEATH(
        {
            Outcome kept = failing("first");
            kept = failing("second");
            static_cast<void>(static_cast<bool>(kept));
        },
        "was never looked at: first");
    EXPECT_DEATH({ Expected<int> kept = failing_value("value"); }, "was never looked at: value");
    EXPECT_DEATH(
        {
            const Outcome original = failing("copied");
            const Outcome copy = original;
        },
        "was never looked at: copied");
    EXPECT_DEATH({ const Outcome converted = failing_value("as an outcome").outcome(); },
                 "was never looked at: as an outcome");
    // The line names the program it is in.
    EXPECT_DEATH(
        {
            name_the_program("romdir");
            Outcome kept = failing("named");
        },
        "^romdir: internal error: the failure made in ");
}

TEST(ResultsDeathTest, WhatWasLookedAtOrGaveNoFailureGoesQuietly) {
    const auto quiet = [] {
        { Outcome success; }
        { Expected<int> value(3); }
        {
            Outcome tested = failing("tested");
            if (!tested) {
                std::abort();
            }
        }
        {
            Outcome moved = failing("moved");
            Outcome taker = std::move(moved);
            static_cast<void>(taker->message);
        }
        {
            Expected<int> read = failing_value("read");
            static_cast<void>(read.failure());
        }
        // One dropped on purpose is dropped by name.
        consume_failure(failing("dropped"));
        consume_failure(failing_value("dropped too"));
        // An exception that ends the step is heard in the failure's place.
        try {
            Outcome unwound = failing("unwound");
            throw SystemError("the step ends");
        } catch (const SystemError&) {
        }
        std::exit(0);
    };
    EXPECT_EXIT(quiet(), ::testing::ExitedWithCode(0), "^$");
}
#endif

}  // namespace
}  // namespace rompack
