#pragma once

#include "app/UserDialogs.h"

#include <deque>
#include <initializer_list>
#include <vector>

namespace kestrova::app {

// Answers questions from a queue set up by a test and records every box shown.
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        DialogMessage message;
        DialogAnswer answer;
        bool scripted;  // false: the queue was empty and the box's escape answer was given
    };

    // Answers for the coming questions, in order. Boxes with the OK button alone take none.
    void queueAnswer(DialogAnswer answer) { answers_.push_back(answer); }
    void queueAnswers(std::initializer_list<DialogAnswer> answers);
    std::size_t pendingAnswers() const { return answers_.size(); }

    DialogAnswer show(const DialogMessage& message) override;

    const std::vector<Shown>& shown() const { return shown_; }
    // The questions that found no queued answer.
    std::size_t unscriptedQuestions() const;
    void clear();

private:
    std::deque<DialogAnswer> answers_;
    std::vector<Shown> shown_;
};

}  // namespace kestrova::app
