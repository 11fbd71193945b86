/*
 * Boxes offering OK alone are answered OK without touching the queue; any other box takes the next
 * queued answer or, when the queue is empty, its escape answer, which is marked unscripted so a
 * test can count the questions it did not foresee.
 */
#include "support/qt/ScriptedDialogs.h"

namespace kestrova::app {

void ScriptedDialogs::queueAnswers(std::initializer_list<DialogAnswer> answers)
{
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

DialogAnswer ScriptedDialogs::show(const DialogMessage& message)
{
    if (message.buttons == DialogButtons::Ok) {
        shown_.push_back({message, DialogAnswer::Ok, true});
        return DialogAnswer::Ok;
    }
    if (answers_.empty()) {
        const DialogAnswer answer = escapeAnswer(message.buttons);
        shown_.push_back({message, answer, false});
        return answer;
    }
    const DialogAnswer answer = answers_.front();
    answers_.pop_front();
    shown_.push_back({message, answer, true});
    return answer;
}

std::size_t ScriptedDialogs::unscriptedQuestions() const
{
    std::size_t count = 0;
    for (const Shown& box : shown_)
        count += box.scripted ? 0 : 1;
    return count;
}

void ScriptedDialogs::clear()
{
    answers_.clear();
    shown_.clear();
}

}  // namespace kestrova::app
