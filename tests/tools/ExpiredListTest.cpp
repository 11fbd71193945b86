/*
 * Checks how expiration texts become times and which entries of a password map count as expired.
 * Each test fills a fresh repository through add and reads the result through expiredApplications,
 * mostly against a fixed reference time; the fixture pins the time zone around every test so the
 * fixed epoch values mean noon in winter and in summer.
 */
#include "tools/ExpiredList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using kestrova::ApplicationValues;
using kestrova::expirationTime;
using kestrova::expiredApplications;
using kestrova::ExpiredItem;
using kestrova::PasswordMap;

namespace {

// Runs every test in Central European time with its daylight-saving rule, whatever the machine's
// own zone is.
class ExpiredList : public testing::Test {
protected:
    // The zone has to be set and tzset called before the test converts any local time; the old
    // value is kept so TearDown can put the machine's zone back.
    void SetUp() override
    {
        if (const char* zone = std::getenv("TZ"))
            savedZone_ = zone;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (savedZone_)
            ::setenv("TZ", savedZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    PasswordMap repository;

    // Only the username and the expiration vary; the password is built from the name so that an
    // item can be matched to its entry.
    void add(const std::string& name, const std::string& expiration, const std::string& username = "")
    {
        repository.addApplication(name, ApplicationValues{username, "pw-" + name, "", "", expiration, "x"});
    }

    std::vector<std::string> expiredNames(std::optional<std::time_t> reference)
    {
        std::vector<std::string> names;
        for (const ExpiredItem& item : expiredApplications(repository, reference))
            names.push_back(item.name);
        return names;
    }

private:
    std::optional<std::string> savedZone_;
};

constexpr std::time_t Winter2020Noon = 1577876400;  // 01/01/2020 12:00:00, UTC+1
constexpr std::time_t Summer2020Noon = 1593597600;  // 01/07/2020 12:00:00, UTC+2

}  // namespace

TEST_F(ExpiredList, ReadsExpirationsByPositionAsLocalTime)
{
    struct Case {
        std::string text;
        std::time_t time;
    };
    // Day comes before month: 01/07/2020 is the first of July, which falls in daylight saving and
    // so matches Summer2020Noon.
    const Case cases[] = {
        {"01/01/2020 12:00:00", Winter2020Noon},
        {"01/07/2020 12:00:00", Summer2020Noon},  // daylight saving applies
        {"01/07/2020 12:00:05", Summer2020Noon + 5},
        {"01/07/2020", Summer2020Noon - 12 * 3600},   // a date alone is midnight
        {"01/07/2020 12", Summer2020Noon},            // missing parts are 0
        {"01-07-2020T12.00.30", Summer2020Noon + 30},  // separators are not checked
        {" 1/ 7/2020 12:00:00", Summer2020Noon},      // parts are lenient numbers
        {"01/07/2020 12:00:0042", Summer2020Noon + 42},  // seconds run to the end
        {"01/07/2020 12:00:07 PM", Summer2020Noon + 7},  // and stop at the first non-digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(expirationTime(c.text), c.time) << c.text;
}

TEST_F(ExpiredList, ExpiredMeansStrictlyBeforeTheReference)
{
    add("Earlier", "01/07/2020 11:59:59");
    add("Exactly", "01/07/2020 12:00:00");
    add("Later", "01/07/2020 12:00:01");
    add("Never", "");
    EXPECT_EQ(expiredNames(Summer2020Noon), (std::vector<std::string>{"Earlier"}));
    // One second later the reference is 12:00:01, so the entry expiring at exactly 12:00:00 now
    // counts as well.
    EXPECT_EQ(expiredNames(Summer2020Noon + 1), (std::vector<std::string>{"Earlier", "Exactly"}));
}

TEST_F(ExpiredList, EarliestFirstAndTiesInTableOrder)
{
    add("Delta", "05/05/2019 08:00:00");
    add("Alpha", "01/01/2019");
    add("Charlie", "05/05/2019 08:00:00");
    add("Bravo", "05/05/2019 08:00:00");
    add("Echo", "31/12/2018 23:59:59");
    // The three entries tied at 05/05/2019 08:00:00 were added as Delta, Charlie, Bravo yet come
    // out Bravo, Charlie, Delta, so table order here is not the order of adding.
    EXPECT_EQ(expiredNames(Winter2020Noon), (std::vector<std::string>{"Echo", "Alpha", "Bravo", "Charlie", "Delta"}));
}

TEST_F(ExpiredList, ItemsCarryTheEntryAndItsTime)
{
    add("Mail", "02/01/2020 00:00:00", "bob");
    const auto items = expiredApplications(repository, Winter2020Noon + 86400);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "Mail");
    EXPECT_EQ(items[0].values, (ApplicationValues{"bob", "pw-Mail", "", "", "02/01/2020 00:00:00", "x"}));
    // The expiry, midnight on 2 January, lies 12 hours after Winter2020Noon and 12 hours before
    // the reference of Winter2020Noon plus one day.
    EXPECT_EQ(items[0].expirationTime, Winter2020Noon + 12 * 3600);
}

TEST_F(ExpiredList, WithoutAReferenceTheCurrentTimeCounts)
{
    add("Past", "01/01/2001 00:00:00");
    add("Future", "01/01/2999 00:00:00");
    // With no reference the current clock counts; any run date between 2001 and 2999 splits the
    // two entries the same way.
    EXPECT_EQ(expiredNames(std::nullopt), (std::vector<std::string>{"Past"}));
}
