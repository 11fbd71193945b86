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

  // The capture questions shown now.
  questions() {
    return this.session.windows(MAIN_WINDOW).filter((window) => window !== this.mainWindow);
  }

  async waitQuestion() {
    const found = await waitFor(() => this.questions().length > 0 && this.questions(), WINDOW_TIMEOUT_MS,
                                'the program\'s question about a captured login');
    return found[0];
  }

  // Waits for one question, answers it "No" and waits until it is gone.
  async answerQuestionNo() {
    const box = await this.waitQuestion();
    this.session.key(box, 'Escape');
    await waitFor(() => !this.questions().includes(box), WINDOW_TIMEOUT_MS, 'the question to close');
    this.questionsAnswered += 1;
  }
}

module.exports = { Program, LOGIN_WINDOW, MAIN_WINDOW };
