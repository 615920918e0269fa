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
    args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run',
           `--user-data-dir=${profile}`],
  });
  return { browser, cleanup: () => fs.rmSync(profile, { recursive: true, force: true }) };
}

// What the game has on the screen: platform::Screen times 10 plus the menu loops running.
const Screens = { Intro: 10, MainMenu: 21, Changing: 3, Game: 4, Pause: 22, Results: 5 };
const shown = (page) => page.evaluate(() => (window.quopzPage && window.quopzPage.ready ? Module._webScreen() : -1));
// Waits for a screen (a one-digit `want`: any menu depth of it), and says whether it came.
async function waitScreen(page, want, timeout = 20000) {
  const test = want < 10 ? '((s / 10) | 0) === w' : 's === w';
  await page.waitForFunction(new Function('w', `const s = window.quopzPage && window.quopzPage.ready ? Module._webScreen() : -1; return ${test};`),
                             { timeout, polling: 50 }, want).catch(() => {});
  const s = await shown(page);
  return want < 10 ? Math.floor(s / 10) === want : s === want;
}

module.exports = { serve, launch, Screens, shown, waitScreen };
