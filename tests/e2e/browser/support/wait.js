'use strict';
// Bounded polling: every wait of the browser tests ends, with a message naming what was awaited.

const WINDOW_TIMEOUT_MS = 20000;
const FILL_TIMEOUT_MS = 20000;
// A whole program started from nothing (a process, its libraries, its first window) on a machine
// that may be busy with a parallel build: generous, since only a hang should end the wait.
const PROGRAM_START_TIMEOUT_MS = 60000;
// How long a test lets the form filler act before it checks that nothing happened. It is never
// an assertion of speed: the positive cases of the same session wait for the real event instead.
const SETTLE_MS = 2500;

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls predicate (sync or async) until it returns a true value, which is returned; fails after
// timeoutMs with the last value seen.
async function waitFor(predicate, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await predicate();
    if (last) return last;
    if (Date.now() > deadline) {
      throw new Error(`timed out after ${Math.round(timeoutMs / 1000)} s waiting for ${what}` +
                      (last === undefined ? '' : ` (last: ${JSON.stringify(last)})`));
    }
    await sleep(100);
  }
}

module.exports = { sleep, waitFor, SETTLE_MS, WINDOW_TIMEOUT_MS, FILL_TIMEOUT_MS, PROGRAM_START_TIMEOUT_MS };
