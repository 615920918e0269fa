// What the browser tests and the benchmark share: a static server and the browser.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// A static server for one folder, on the loopback address only; `more` serves other folders
// under their own paths of the same origin ({ '/check/': folder }).
function serve(folder, more = {}) {
  const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm', '.data': 'application/octet-stream',
    '.json': 'application/json', '.png': 'image/png',
  };
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    let root = folder;
    for (const [at, other] of Object.entries(more)) {
      if (name.startsWith(at)) {
        root = other;
        name = '/' + name.slice(at.length);
      }
    }
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Content-Length': fs.statSync(file).size, 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Debian's Chromium, headless, with a fresh profile that cleanup() removes.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quopz-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run',
           `--user-data-dir=${profile}`],
  });
  return { browser, cleanup: () => fs.rmSync(profile, { recursive: true, force: true }) };
}

module.exports = { serve, launch };
