// The game's page on a phone and for a new player, in Debian's headless Chromium:
//  - taps of the touch screen's stick move the menus one entry each, also when the page's
//    timers are held back on every touch (as a phone's browser holds them);
//  - the picture takes whole device pixels, most of a phone's height in landscape, clear of
//    the touch controls, upright and in a laptop's window too;
//  - the help shows the controls and closes with any key, click or tap, the key going no
//    further;
//  - the loading text counts the program with the data, and says nothing is complete
//    before it is.
// Called from run.js, whose check() counts the results.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { serve, Screens, shown, waitScreen } = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const Phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const Upright = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const Laptop = { width: 1280, height: 800 };
const { MainMenu, Intro } = Screens;
const screenOf = shown;

// The page at the main menu (B on the intro waits for the title, then goes on).
async function openAtMenu(browser, origin, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(origin + '/', { waitUntil: 'load' });
  await waitScreen(page, Intro);
  await page.keyboard.press('b');
  const ok = await waitScreen(page, MainMenu);
  await sleep(500);
  return { page, ok };
}

// Which of a menu's five entries is selected, by its highlight: the entry whose band (24
// pixels apart from y 70) holds the most of the highlight's blue. With the highlight's left
// edge, which tells the main menu's first entry from the next menu's.
const highlight = (page) => page.evaluate(() => {
  const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data;
  const isBlue = (x, y) => {
    const k = (y * 320 + x) * 4;
    return d[k + 2] >= 80 && d[k] < 60 && d[k + 1] < 60;
  };
  const blue = [0, 1, 2, 3, 4].map((i) => {
    let n = 0;
    for (let y = 75 + 24 * i; y < 92 + 24 * i; y++) for (let x = 60; x < 260; x++) if (isBlue(x, y)) n++;
    return n;
  });
  const index = blue.indexOf(Math.max(...blue));
  // The first column of the band that is mostly blue (a star is a pixel or two).
  const mostlyBlue = (x) => {
    let n = 0;
    for (let y = 75 + 24 * index; y < 92 + 24 * index; y++) if (isBlue(x, y)) n++;
    return n >= 8;
  };
  let left = 60;
  while (left < 260 && !mostlyBlue(left)) left++;
  return { index, left };
});
const selection = async (page) => (await highlight(page)).index;

const boxOf = (page, selector) => page.evaluate((s) => {
  const b = document.querySelector(s).getBoundingClientRect();
  return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width, height: b.height };
}, selector);
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// Taps of 100 ms on the stick, down, each followed by a pause of 200 to 350 ms (varied, so
// that the taps fall on every phase of the game's frames): how far each moved the menu.
async function stickTaps(page, client, count) {
  const stick = await boxOf(page, '#stick');
  const finger = { x: (stick.left + stick.right) / 2, y: stick.top + stick.height * 0.9, id: 1 };
  const steps = [];
  let at = await selection(page);
  for (let i = 0; i < count; i++) {
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger] });
    await sleep(100);
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(200 + (i * 37) % 150);
    const now = await selection(page);
    steps.push((now - at + 5) % 5);
    at = now;
  }
  return steps;
}

async function taps(browser, origin, check, figures) {
  const { page, ok } = await openAtMenu(browser, origin, Phone);
  check('phone: the main menu by the keyboard', ok, `screen ${await screenOf(page)}`);
  const client = await page.target().createCDPSession();
  const plain = await stickTaps(page, client, 30);
  // A phone's browser holds the page's timers back on a touch; so does a busy listener.
  await page.evaluate(() => window.addEventListener('touchstart', () => {
    const t = performance.now();
    while (performance.now() - t < 100) {}
  }, { passive: true }));
  const stalled = await stickTaps(page, client, 30);
  const sum = (a) => a.reduce((x, y) => x + y, 0);
  const twice = (a) => a.filter((s) => s !== 1).length;
  figures['phone stick taps'] = { plain: plain.join(''), stalled: stalled.join('') };
  check('phone: 30 taps of the stick move the menu 30 entries, one each',
        sum(plain) === 30 && twice(plain) === 0, `${twice(plain)} taps moved other than once: ${plain.join('')}`);
  check('phone: the same with the page stalled 100 ms on each touch',
        sum(stalled) === 30 && twice(stalled) === 0, `${twice(stalled)} taps moved other than once: ${stalled.join('')}`);
  await page.close();
}

// The picture's box, in CSS and device pixels, and what of the touch controls it overlaps.
async function picture(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen').getBoundingClientRect(), ratio = devicePixelRatio;
    const touch = !document.getElementById('touch').hidden;
    const clashes = touch ? Array.from(document.querySelectorAll('#stick, #face-buttons .face, #menu-buttons button'))
      .filter((el) => {
        const b = el.getBoundingClientRect();
        return c.left < b.right && b.left < c.right && c.top < b.bottom && b.top < c.bottom;
      }).map((el) => el.id || el.textContent) : [];
    return { left: c.left * ratio, top: c.top * ratio, width: c.width * ratio, height: c.height * ratio,
             share: c.height / innerHeight, touch, clashes, ratio,
             rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
  });
}
// Whole, to the layout's 1/64 of a CSS pixel.
const whole = (v, ratio) => Math.abs(v - Math.round(v)) <= ratio / 64 + 1e-6;

async function sizes(browser, origin, check, figures, screens) {
  for (const [name, viewport, least] of [['844 x 390 x 3', Phone, 0.75], ['390 x 844 x 3', Upright, 0.25],
                                          ['1280 x 800', Laptop, 0.85],
                                          ['1280 x 800 x 1.25', { ...Laptop, deviceScaleFactor: 1.25 }, 0.85]]) {
    const { page } = await openAtMenu(browser, origin, viewport);
    const p = await picture(page);
    const factor = p.width / 320;
    figures[`phone picture ${name}`] = { devicePixelsPerPixel: +factor.toFixed(3), heightShare: +p.share.toFixed(3) };
    check(`phone: at ${name} a game pixel is a whole number of device pixels, crisp`,
          whole(p.width / 320, p.ratio) && Math.round(factor) >= 1 && Math.abs(p.height - 240 * Math.round(factor)) <= 1 &&
          whole(p.left, p.ratio) && whole(p.top, p.ratio) && p.rendering === 'pixelated',
          `${(p.width / 320).toFixed(3)} device pixels a pixel, corner at ${p.left.toFixed(2)}, ${p.top.toFixed(2)}`);
    check(`phone: at ${name} the picture is ${Math.round(least * 100)} % of the height or more`, p.share >= least,
          `${(p.share * 100).toFixed(1)} %`);
    if (viewport.hasTouch) {
      check(`phone: at ${name} the touch controls keep clear of the picture`, p.touch && p.clashes.length === 0,
            p.touch ? `over ${p.clashes.join(', ')}` : 'no touch controls');
      const a = await boxOf(page, '#face-buttons [data-button="12"]');
      const start = await boxOf(page, '#menu-buttons [data-button="8"]');
      const select = await boxOf(page, '#menu-buttons [data-button="9"]');
      const stick = await boxOf(page, '#stick');
      const inside = [a, start, select, stick].every((b) => b.left >= 0 && b.top >= 0 &&
                                                          b.right <= viewport.width && b.bottom <= viewport.height);
      check(`phone: at ${name} A, START, SELECT and the stick do not overlap, all on the screen`,
            inside && !overlap(a, start) && !overlap(a, select) && !overlap(stick, select) && !overlap(stick, start),
            JSON.stringify({ a, start }));
    }
    await page.screenshot({ path: path.join(screens, `phone-${name.replace(/ /g, '')}.png`) });
    await page.close();
  }
}

async function help(browser, origin, check, screens) {
  const { page, ok } = await openAtMenu(browser, origin, Laptop);
  const button = await boxOf(page, '#help'), full = await boxOf(page, '#fullscreen');
  check('help: its button sits beside the full-screen one',
        ok && Math.abs(button.top - full.top) < 1 && full.left - button.right >= 0 && full.left - button.right < 24,
        JSON.stringify({ button, full }));
  const shows = () => page.evaluate(() => !document.getElementById('help-panel').hidden);
  // Each way of closing it, and the game behind it at the main menu all along: Escape would
  // leave the program, Enter choose Single Player, Down move the selection.
  const closers = [['Escape', () => page.keyboard.press('Escape')], ['Enter', () => page.keyboard.press('Enter')],
                   ['ArrowDown', () => page.keyboard.press('ArrowDown')],
                   ['a click', () => page.mouse.click(400, 300)], ['the button', () => page.click('#help')],
                   ['the pad\'s south button', async () => {
                     await page.evaluate(() => { window.fakePad.buttons[0].pressed = true; });
                     await sleep(150);
                     await page.evaluate(() => { window.fakePad.buttons[0].pressed = false; });
                   }]];
  // A gamepad in the standard mapping, its south button A (which would choose an entry).
  await page.evaluate(() => {
    const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.fakePad = pad;
    navigator.getGamepads = () => [pad];
  });
  const before = await highlight(page);
  for (const [how, close] of closers) {
    await page.click('#help');
    const text = await page.evaluate(() => document.getElementById('help-panel').textContent);
    const opened = await shows();
    if (how === 'Escape') {
      await page.screenshot({ path: path.join(screens, 'help.png') });
      check('help: it shows the keys, the pad and the touch controls',
            opened && ['Escape', 'Tab, Backspace', 'south button', 'the stick', 'SELECT'].every((t) => text.includes(t)),
            text.slice(0, 80));
    }
    await close();
    await sleep(400);
    const screen = await screenOf(page), now = await highlight(page);
    check(`help: ${how} closes it and goes no further`,
          opened && !(await shows()) && screen === MainMenu && now.index === before.index && now.left === before.left,
          `opened ${opened}, screen ${screen}, highlight ${JSON.stringify(before)} -> ${JSON.stringify(now)}`);
  }
  // ? (Shift and /) opens it from the keyboard, and neither reaches the game.
  await page.keyboard.press('?');
  await sleep(300);
  const byKey = await shows();
  await page.keyboard.press('Escape');
  await sleep(300);
  check('help: ? opens it, Escape closes it, the game still at the main menu',
        byKey && !(await shows()) && (await screenOf(page)) === MainMenu);
  // Closed, the keys reach the game again.
  await page.keyboard.press('ArrowDown');
  await sleep(400);
  check('help: closed, the keys reach the game', (await selection(page)) === (before.index + 1) % 5);
  await page.close();
}

// The program trickles in at 1.2 MB/s, the data at once: what the status says meanwhile.
async function loading(site, browser, check, figures) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://localhost').pathname;
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Content-Length': body.length, 'Cache-Control': 'no-store' });
    if (path.extname(file) !== '.wasm') {
      res.end(body);
      return;
    }
    let at = 0;
    (function trickle() {
      res.write(body.subarray(at, at + 60000));
      at += 60000;
      if (at < body.length) setTimeout(trickle, 50);
      else res.end();
    })();
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.statusLog = [];
    document.addEventListener('DOMContentLoaded', () => {
      const el = document.getElementById('status');
      const note = () => window.statusLog.push([performance.now(), el.textContent]);
      note();
      new MutationObserver(note).observe(el, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.quopzPage && window.quopzPage.ready, { timeout: 60000, polling: 50 });
  const { log, wasmEnd } = await page.evaluate(() => ({
    log: window.statusLog,
    wasmEnd: performance.getEntriesByType('resource').find((e) => /game\.wasm$/.test(e.name)).responseEnd,
  }));
  const sizes = ['game.data', 'game.wasm'].map((f) => fs.statSync(path.join(site, f)).size);
  const total = (sizes[0] + sizes[1]) / 1e6;
  // Each count shown: "Loading x of y MB".
  const counts = log.map(([t, text]) => [t, /Loading ([\d.]+) of ([\d.]+) MB/.exec(text)]).filter(([, m]) => m);
  const early = counts.filter(([t, m]) => t < wasmEnd - 1 && Number(m[1]) >= Number(m[2]));
  const last = counts.length ? counts[counts.length - 1][1] : null;
  const started = log.find(([, text]) => /Starting/.test(text));
  const done = log.find(([t, text]) => text === '' && t > wasmEnd);
  figures['loading'] = { programEnds: Math.round(wasmEnd), startingShown: started && Math.round(started[0]),
                         cleared: done && Math.round(done[0]), total: total.toFixed(1) };
  check('loading: the count is of the data and the program together',
        !!last && Number(last[2]) >= total && Number(last[2]) - total < 0.1, last ? last[0] : log.map(([, t]) => t).join(' | '));
  check('loading: nothing shows complete while the program still loads', counts.length > 3 && early.length === 0,
        early.map(([, m]) => m[0]).join(', '));
  check('loading: then it says it is starting', !!started && started[0] >= wasmEnd - 1 && !!done,
        started ? `${Math.round(started[0])} ms, the program in at ${Math.round(wasmEnd)} ms` : 'never');
  await page.close();
  server.close();
}

async function runPhone(browser, buildWeb, check, figures) {
  const site = path.join(buildWeb, 'site');
  const screens = path.join(buildWeb, 'screens');
  fs.mkdirSync(screens, { recursive: true });
  const server = await serve(site);
  const origin = `http://127.0.0.1:${server.address().port}`;
  try {
    await taps(browser, origin, check, figures);
    await sizes(browser, origin, check, figures, screens);
    await help(browser, origin, check, screens);
    await loading(site, browser, check, figures);
  } finally {
    server.close();
  }
}

module.exports = { runPhone };
