'use strict';
// Logins inside frames, with the real, running kestrova: a frame of the page's own origin is
// filled and a login submitted in it is captured; a frame of another origin is neither filled nor
// captured from, even when the repository holds a login for the frame's site.
//
// Captures are observed through the program's question about a new login (support/program.js),
// on host names the repository does not hold; fills through the fields' values. A non-event is
// checked after a settle time, with a positive case on the same page (the top page's own form
// fills or captures) showing that the page was being watched.

const assert = require('node:assert/strict');
const { describe, before, after } = require('node:test');
const { BrowserFixture, fixtureTest } = require('./support/fixture');
const { fieldValues, waitForValues } = require('./support/browser');
const { sleep, waitFor, SETTLE_MS, FILL_TIMEOUT_MS } = require('./support/wait');

const EMPTY_LOGIN = { '#user': '', '#password': '' };

// The loaded frame of page whose address ends with pagePath.
async function frameShowing(page, pagePath) {
  const frame = await waitFor(() => page.frames().find((candidate) => new URL(candidate.url()).pathname === pagePath),
                              FILL_TIMEOUT_MS, `a frame showing ${pagePath}`);
  await frame.waitForLoadState('load');
  return frame;
}

describe('logins in frames', { timeout: 170000 }, () => {
  let fixture;
  const current = () => fixture;

  before(async () => {
    fixture = await BrowserFixture.open({
      entries: (server) => [
        ['Frames', { username: 'fran', password: 'pw-frames', url: server.url('frames.example', '/') }],
        ['Other', { username: 'otto', password: 'pw-other', url: server.url('other.example', '/') }],
      ],
    });
  });

  after(async () => {
    if (fixture) await fixture.close();
  });

  fixtureTest('a login in a same-origin frame is filled', current, async (f) => {
    const page = await f.openPage(f.url('frames.example', '/frame-host.html?src=/login.html'));
    const frame = await frameShowing(page, '/login.html');
    await waitForValues(frame, { '#user': 'fran', '#password': 'pw-frames' });
    await page.close();
  });

  fixtureTest('a login submitted in a same-origin frame is captured once', current, async (f) => {
    const page = await f.openPage(f.url('framed-capture.example', '/frame-host.html?src=/capture.html'));
    const frame = await frameShowing(page, '/capture.html');
    await frame.fill('#user', 'newcomer');
    await frame.fill('#password', 'fresh-secret');
    await frame.click('#submit');
    await f.program.answerQuestionNo();
    await sleep(SETTLE_MS);
    assert.deepEqual(f.program.questions(), []);
    await page.close();
  });

  fixtureTest('a login in an other-origin frame is not filled', current, async (f) => {
    const page = await f.openPage(
      f.url('frames.example', `/frame-host-with-login.html?src=${f.url('other.example', '/login.html')}`));
    const frame = await frameShowing(page, '/login.html');
    await waitForValues(page, { '#user': 'fran', '#password': 'pw-frames' }, 'the fill of the top page');
    await sleep(SETTLE_MS);
    assert.deepEqual(await fieldValues(frame, Object.keys(EMPTY_LOGIN)), EMPTY_LOGIN);
    await page.close();
  });

  fixtureTest('a login submitted in an other-origin frame is not captured', current, async (f) => {
    const page = await f.openPage(
      f.url('portal.example', `/frame-host-with-login.html?src=${f.url('elsewhere.example', '/capture.html')}`));
    const frame = await frameShowing(page, '/capture.html');
    await frame.fill('#user', 'framed-user');
    await frame.fill('#password', 'framed-secret');
    await frame.click('#submit');
    await frame.waitForSelector('#signed-in');
    await sleep(SETTLE_MS);
    assert.deepEqual(f.program.questions(), [], 'a question after a submission in an other-origin frame');

    // The top page's own form is captured: the page was watched all along.
    await page.fill('#user', 'top-user');
    await page.fill('#password', 'top-secret');
    await page.click('#submit');
    await f.program.answerQuestionNo();
    await page.close();
  });
});
