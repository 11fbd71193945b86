'use strict';
// The real kestrova program of a session, seen as a user sees it: its login window, its main
// window and the question it asks when the form filler hands it a login typed into a page.
//
// A captured login for a site the repository does not know brings the main window forward and
// asks "A new web application login was captured. Do you want to copy its data to Kestrova?" in
// a message box titled like the main window ("Kestrova Dozi"). That box is what the tests observe:
// any visible window with that title other than the main window is a question. Each question is
// answered "No" (Escape), so the repository stays as it is and the next capture asks again. A
// capture for a site the repository already knows is silently dropped by the program, so capture
// tests use host names that nothing in the repository holds.

const path = require('node:path');
const fs = require('node:fs');
const { waitFor, WINDOW_TIMEOUT_MS } = require('./wait');

const LOGIN_WINDOW = '^Kestrova$';
const MAIN_WINDOW = '^Kestrova Dozi$';

class Program {
  constructor(session) {
    this.session = session;
    this.mainWindow = null;
    this.questionsAnswered = 0;
  }

  get socketPath() {
    return path.join(this.session.runtime, 'TolvanePipe');
  }

  // Starts the program on repository and waits for its login window and its socket; a program at
  // its login answers the form filler as a locked one.
  async start(repository) {
    this.process = this.session.spawn(this.session.programPath('kestrova'), [repository], 'kestrova');
    this.loginWindow = await this.session.waitWindow(LOGIN_WINDOW);
    // Untouched for a few seconds, the start-up login hides in the tray; a key typed and erased
    // keeps it on the screen for the tests that log in later.
    this.session.key(this.loginWindow, 'x', 'BackSpace');
    await waitFor(() => fs.existsSync(this.socketPath), WINDOW_TIMEOUT_MS, 'the program\'s socket');
    return this;
  }

  // Types the passphrase into the login and waits for the main window.
  async logIn(passphrase) {
    this.session.typeText(this.loginWindow, passphrase);
    this.session.key(this.loginWindow, 'Return');
    this.mainWindow = await this.session.waitWindow(MAIN_WINDOW);
    await this.session.waitNoWindow(LOGIN_WINDOW);
  }

  get unlocked() {
    return this.mainWindow !== null;
  }

  // The capture questions shown now, bottom-most first (the X server's stacking order).
  questions() {
    return this.session.windows(MAIN_WINDOW).filter((window) => window !== this.mainWindow);
  }

  async waitQuestion() {
    await waitFor(() => this.questions().length > 0, WINDOW_TIMEOUT_MS, 'the program\'s question about a captured login');
  }

  // Waits for a question, answers the top-most one "No" and waits until it is gone. (A question
  // that arrives while another is open is shown over it, modal: only the top one takes keys.)
  async answerQuestionNo() {
    await this.waitQuestion();
    const box = this.questions().at(-1);
    this.session.key(box, 'Escape');
    await waitFor(() => !this.questions().includes(box), WINDOW_TIMEOUT_MS, 'the question to close');
    this.questionsAnswered += 1;
  }

  // Answers "No" to every question still open (after a failed test, so the next one starts clean).
  async dismissQuestions() {
    for (let round = 0; round < 10 && this.questions().length > 0; round += 1) await this.answerQuestionNo();
  }
}

module.exports = { Program, LOGIN_WINDOW, MAIN_WINDOW };
