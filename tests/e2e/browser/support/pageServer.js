'use strict';
// The test pages of tests/e2e/browser/pages on 127.0.0.1, on a port the system picks. The browser
// maps every host name to 127.0.0.1, so http://bank.example:PORT/login.html and
// http://other.example:PORT/login.html are the same file served for two sites. A POST (a submitted
// login form) is answered with a small "signed in" page.

const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const PAGES = path.join(__dirname, '..', 'pages');
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };
const SIGNED_IN = '<!doctype html><title>Signed in</title><p id="signed-in">Signed in</p>';

class PageServer {
  async start() {
    this.server = http.createServer((request, response) => this.answer(request, response));
    await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    this.port = this.server.address().port;
    return this;
  }

  answer(request, response) {
    if (request.method === 'POST') {
      request.resume();
      request.on('end', () => {
        response.writeHead(200, { 'Content-Type': TYPES['.html'] });
        response.end(SIGNED_IN);
      });
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(PAGES, name);
    if (!file.startsWith(PAGES + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  }

  // The address of a page for a host name: url('bank.example', '/login.html').
  url(host, pagePath = '/') {
    return `http://${host}:${this.port}${pagePath}`;
  }

  async stop() {
    if (!this.server) return;
    this.server.closeAllConnections();
    await new Promise((resolve) => this.server.close(resolve));
  }
}

module.exports = { PageServer };
