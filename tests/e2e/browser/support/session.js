'use strict';
// One isolated user for the browser tests: a temporary folder with HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR, a copy of the build's program folder (kestrova, kestrova-cli, kestrova-dozi and
// their companion files), its own Xvfb on a display number the server picks (-displayfd) and a
// tray host. Every child runs in a process group of its own, gets SIGKILL when this test process
// dies (setpriv --pdeathsig) and is ended when the session closes; programs that the browser's
// native host started from the copied folder are ended too.

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { sleep, waitFor, WINDOW_TIMEOUT_MS } = require('./wait');

// Files of the build's program folder that belong to one user's copy, not to the program.
const NOT_COMPANIONS = new Set(['kestrovaplus.ini', 'libKestrovaDoziITA.so']);

const openSessions = new Set();
process.on('exit', () => {
  for (const session of openSessions) session.killEverything('SIGKILL');
});

class Session {
  constructor(binDir) {
    if (!binDir) throw new Error('KESTROVA_BIN_DIR is not set');
    this.binDir = binDir;
    this.root = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrova-browser-'));
    this.children = [];
    this.logs = [];
    openSessions.add(this);
  }

  // A session with its folders, X server and (unless tray is false) tray host.
  // options are the program's settings ([Options] of kestrovaplus.ini beside the copy).
  static async open({ tray = true, options = {}, binDir = process.env.KESTROVA_BIN_DIR } = {}) {
    const session = new Session(binDir);
    try {
      session.makeFolders();
      session.writeOptions(options);
      session.env = session.environment();
      await session.startXServer();
      if (tray) await session.startTray();
    } catch (error) {
      console.error(session.diagnostics());
      await session.close();
      throw error;
    }
    return session;
  }

  // --- set-up ----------------------------------------------------------------------------------

  makeFolders() {
    for (const name of ['home', 'config', 'runtime', 'program', 'data']) {
      fs.mkdirSync(path.join(this.root, name), { mode: 0o700 });
    }
    this.home = path.join(this.root, 'home');
    this.config = path.join(this.root, 'config');
    this.runtime = path.join(this.root, 'runtime');
    this.programFolder = path.join(this.root, 'program');
    this.data = path.join(this.root, 'data');
    for (const name of fs.readdirSync(this.binDir)) {
      const source = path.join(this.binDir, name);
      if (fs.statSync(source).isFile() && !NOT_COMPANIONS.has(name)) {
        fs.copyFileSync(source, path.join(this.programFolder, name));
        fs.chmodSync(path.join(this.programFolder, name), fs.statSync(source).mode);
      }
    }
  }

  writeOptions(options) {
    const lines = ['[Options]', ...Object.entries(options).map(([key, value]) => `${key}=${value}`)];
    fs.writeFileSync(path.join(this.programFolder, 'kestrovaplus.ini'), lines.join('\r\n') + '\r\n');
  }

  environment() {
    const env = {};
    for (const [key, value] of Object.entries(process.env)) {
      if (!/^(XDG_|QT_|WAYLAND_|XAUTHORITY|DBUS_SESSION|DISPLAY$)/.test(key)) env[key] = value;
    }
    return Object.assign(env, {
      HOME: this.home, XDG_CONFIG_HOME: this.config, XDG_RUNTIME_DIR: this.runtime,
      QT_QPA_PLATFORM: 'xcb', LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8',
    });
  }

  logFile(name) {
    const file = path.join(this.root, `${name}.log`);
    if (!this.logs.includes(file)) this.logs.push(file);
    return file;
  }

  // Starts command in this session (own process group, killed with the test process); its output
  // goes to <name>.log, shown on a failure. extraStdio adds file descriptors 3, 4, ...
  spawn(command, args, name, extraStdio = []) {
    const log = fs.openSync(this.logFile(name), 'a');
    try {
      const child = childProcess.spawn('setpriv', ['--pdeathsig', 'KILL', '--', command, ...args], {
        env: this.env, cwd: this.data, detached: true, stdio: ['ignore', log, log, ...extraStdio],
      });
      this.children.push(child);
      child.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
      return child;
    } finally {
      fs.closeSync(log);
    }
  }

  async startXServer() {
    // Xvfb writes the display number it chose to fd 3 once it accepts clients.
    const xvfb = this.spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp',
                                     '-noreset'], 'xvfb', ['pipe']);
    let received = '';
    xvfb.stdio[3].on('data', (chunk) => { received += chunk.toString(); });
    await waitFor(() => received.endsWith('\n') || xvfb.exitCode !== null, WINDOW_TIMEOUT_MS, 'Xvfb');
    const number = received.trim();
    if (!/^\d+$/.test(number)) throw new Error('Xvfb did not start');
    this.env.DISPLAY = `:${number}`;
    this.display = this.env.DISPLAY;
  }

  async startTray() {
    this.spawn('trayer', ['--edge', 'bottom', '--align', 'right', '--height', '24'], 'trayer');
    await this.waitWindow('^panel$');
  }

  // --- programs of the copy --------------------------------------------------------------------

  programPath(name) {
    return path.join(this.programFolder, name);
  }

  // Runs a program of the copy to its end; input is written to its standard input.
  run(name, args, { input = '', check = true } = {}) {
    const result = childProcess.spawnSync(this.programPath(name), args, {
      env: this.env, cwd: this.data, input, timeout: 60000,
    });
    if (check && result.status !== 0) {
      throw new Error(`${name} ${args.join(' ')} ended with ${result.status ?? result.signal}: ` +
                      `${result.stderr}${result.error ? ' ' + result.error.message : ''}`);
    }
    return result;
  }

  // A repository made with kestrova-cli; entries are [name, {username, password, url}] pairs.
  makeRepository(name, passphrase, entries = []) {
    const repository = path.join(this.data, name);
    this.run('kestrova-cli', ['create', repository], { input: `${passphrase}\n` });
    for (const [entry, values] of entries) {
      const options = Object.entries(values).flatMap(([key, value]) => [`--${key}`, value]);
      this.run('kestrova-cli', ['add', repository, entry, ...options], { input: `${passphrase}\n` });
    }
    return repository;
  }

  // Writes the native host's manifests into this user's browser folders.
  registerHost() {
    this.run('kestrova-dozi', ['--register']);
    const manifest = path.join(this.config, 'chromium', 'NativeMessagingHosts', 'tolvanesoft.kestrova_dozi.json');
    if (!fs.existsSync(manifest)) throw new Error(`kestrova-dozi --register wrote no ${manifest}`);
    return manifest;
  }

  // --- the screen ------------------------------------------------------------------------------

  xdotool(args, { check = true } = {}) {
    const result = childProcess.spawnSync('xdotool', args, { env: this.env, timeout: 30000 });
    if (check && result.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${result.stderr}`);
    return result.stdout ? result.stdout.toString() : '';
  }

  // Ids of the visible windows whose title matches the regular expression pattern.
  windows(pattern) {
    return this.xdotool(['search', '--onlyvisible', '--name', pattern], { check: false })
      .split(/\s+/).filter(Boolean).map(Number);
  }

  // Ids of the visible windows of the process pid.
  windowsOf(pid) {
    return this.xdotool(['search', '--onlyvisible', '--pid', String(pid)], { check: false })
      .split(/\s+/).filter(Boolean).map(Number);
  }

  async waitWindow(pattern, timeoutMs = WINDOW_TIMEOUT_MS) {
    const found = await waitFor(() => this.windows(pattern).length > 0 && this.windows(pattern), timeoutMs,
                                `a window titled ${pattern}`);
    return found[0];
  }

  async waitNoWindow(pattern, timeoutMs = WINDOW_TIMEOUT_MS) {
    await waitFor(() => this.windows(pattern).length === 0, timeoutMs, `no window titled ${pattern}`);
  }

  windowName(window) {
    return this.xdotool(['getwindowname', String(window)], { check: false }).trim();
  }

  // Types text on the real keyboard into window (there is no window manager: focus it first).
  typeText(window, text) {
    this.xdotool(['windowfocus', '--sync', String(window)]);
    this.xdotool(['type', '--delay', '30', text]);
  }

  key(window, ...keys) {
    this.xdotool(['windowfocus', '--sync', String(window)]);
    this.xdotool(['key', '--delay', '30', ...keys]);
  }

  screenshot(file) {
    childProcess.spawnSync('import', ['-window', 'root', file], { env: this.env, timeout: 60000 });
  }

  // --- end -------------------------------------------------------------------------------------

  // What the programs printed and which windows were shown, for a failure report.
  diagnostics() {
    const lines = [];
    try {
      const names = this.env && this.env.DISPLAY ? this.windows('.').map((w) => JSON.stringify(this.windowName(w))) : [];
      lines.push(`visible windows: ${names.join(', ')}`);
    } catch (error) {
      lines.push(`visible windows: unknown (${error.message})`);
    }
    for (const file of this.logs) {
      const text = fs.existsSync(file) ? fs.readFileSync(file, 'utf8').trim() : '';
      if (text) lines.push(`--- ${path.basename(file)}:\n${text}`);
    }
    return lines.join('\n');
  }

  // Processes running a program of this session's copy (all of them, or those of one name),
  // including those that someone else started (the browser's host starting the program): they
  // are not our children, so they are found through /proc.
  copyProcesses(name = null) {
    const found = [];
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const exe = fs.readlinkSync(`/proc/${entry}/exe`);
        if (exe.startsWith(this.programFolder + path.sep) && (name === null || path.basename(exe) === name)) {
          found.push(Number(entry));
        }
      } catch {
        // gone, or not ours to read
      }
    }
    return found;
  }

  killEverything(signal) {
    for (const child of [...this.children].reverse()) {
      if (child.exitCode === null && child.signalCode === null) {
        try { process.kill(-child.pid, signal); } catch { /* already gone */ }
      }
    }
    for (const pid of this.copyProcesses()) {
      try { process.kill(pid, signal); } catch { /* already gone */ }
    }
  }

  async close() {
    this.killEverything('SIGTERM');
    const ended = Promise.all(this.children.map((child) => child.exited));
    await Promise.race([ended, sleep(5000)]);
    this.killEverything('SIGKILL');
    await Promise.race([ended, sleep(5000)]);
    openSessions.delete(this);
    fs.rmSync(this.root, { recursive: true, force: true });
  }
}

module.exports = { Session };
