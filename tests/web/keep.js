// The browser tests of a page a player keeps (run.js runs them as its part "keep"):
//  - two tabs: a tab that finds the game running in another says so and takes it over on
//    request; the other leaves, having stored its files; nothing either stored is lost;
//  - leaving the game offers "Play again", which starts a fresh program without a reload;
//  - a page hidden or frozen during a timed game pauses it, and its clock stands still;
//  - installable (no installability errors), a favicon, and a reload offline reaches the
//    title; a new build's service worker replaces the old cache.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve, Screens, shown, waitScreen } = require('./harness');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function tap(page, key, gap = 150) {
  await page.keyboard.press(key);
  await sleep(gap);
}
const waitFor = (page, fn, arg, timeout = 20000) =>
  page.waitForFunction(fn, { timeout, polling: 50 }, arg).then(() => true, () => false);
const saveLines = (page) => page.evaluate(() => Module.FS.readFile('/game/data/2.png', { encoding: 'utf8' }).split('\n'));
const notice = (page) => page.evaluate(() => ({
  shown: !document.getElementById('notice').hidden,
  text: document.getElementById('notice-text').textContent,
  button: document.getElementById('notice-button').hidden ? '' : document.getElementById('notice-button').textContent,
  run: window.quopzPage.run,
}));
// The files the page has stored in IndexedDB, 'data/2.png' -> contents as text.
const storedFiles = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('/store');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const files = {}, db = open.result;
    const cursor = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) { db.close(); resolve(files); return; }
      if (c.value && c.value.contents) files[String(c.key).replace('/store/', '')] = new TextDecoder().decode(c.value.contents);
      c.continue();
    };
  };
}));
const ownFiles = (page, folder) => page.evaluate((folder) => {
  const FS = Module.FS, files = {};
  for (const name of FS.readdir('/game/' + folder)) {
    const at = '/game/' + folder + '/' + name;
    if (name[0] !== '.' && FS.isFile(FS.lstat(at).mode)) files[folder + '/' + name] = FS.readFile(at, { encoding: 'utf8' });
  }
  return files;
}, folder);

// Save file lines (from 1): 1 the overall high score, 2 the quop speed in pixels a frame,
// 6..12 the other records, 14.. the 25 levels (0 locked, 1 open, 2 completed).
const Line = { overall: 0, speed: 1, level: (n) => 12 + n };
const RecordLines = [0, 5, 6, 7, 8, 9, 10, 11];

// Tab B plays; tab A (the check page, in the same origin) takes the game over and plays the
// desktop's walk keep.txt: Quop Speed 3, level 1 won. B takes it back and plays three shots
// and pauses. After a reload everything A stored is there.
async function twoTabs(browser, check, buildWeb, walkDir, figures) {
  const server = await serve(path.join(buildWeb, 'site'), { '/check/': path.join(buildWeb, 'check') });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.createBrowserContext();
  const errors = [];
  const b = await context.newPage();
  b.on('pageerror', (e) => errors.push('B: ' + (e.stack || e)));
  await b.goto(origin + '/', { waitUntil: 'load' });
  await waitScreen(b, Screens.Intro);

  const a = await context.newPage();
  a.on('pageerror', (e) => errors.push('A: ' + (e.stack || e)));
  const walk = fs.readFileSync(path.join(walkDir, 'keep.txt'), 'utf8');
  await a.evaluateOnNewDocument((w) => { window.quopzWalk = w; }, walk);
  await a.goto(origin + '/check/', { waitUntil: 'load' });
  await waitFor(a, () => window.quopzPage.run === 'elsewhere');
  const asked = await notice(a);
  check('two tabs: a second tab says the game is open in another and offers to play here',
        asked.shown && /another tab/.test(asked.text) && asked.button === 'Play here' &&
        await a.evaluate(() => Module === null), JSON.stringify(asked));

  await a.bringToFront();
  await a.click('#notice-button');
  await waitFor(b, () => window.quopzPage.run === 'elsewhere');
  const left = await notice(b);
  check('two tabs: taken over, the first tab stops, stores its files and says where the game went',
        left.shown && /another tab/.test(left.text) && left.button === 'Play here' &&
        Object.keys(await storedFiles(b)).includes('data/2.png'), JSON.stringify(left));
  const began = Date.now();
  const walked = await waitFor(a, () => window.quopzPage.run === 'ended', undefined, 120000);
  figures['two tabs: the walk in tab A'] = { seconds: (Date.now() - began) / 1000 };
  const stateA = await a.evaluate(() => Module._check_state());
  // The grid after the level, as the desktop's walk showed it.
  const won = await a.evaluate(() => {
    if (Module._check_frames() !== 1) return null;
    const at = Module._check_pixels(0), pitch = Module._check_pitch(0), out = [];
    for (let y = 0; y < 240; y++) out.push(...Module.HEAPU8.subarray(at + y * pitch, at + y * pitch + 640));
    return out;
  });
  const wonSame = !!won && Buffer.from(won).equals(fs.readFileSync(path.join(walkDir, 'won.rgb565')));
  const saveA = await saveLines(a);
  const replaysA = await ownFiles(a, 'replays');
  check('two tabs: tab A set Quop Speed 3 and won level 1 (levels 2 and 6 open)',
        walked && stateA === 1 && wonSame && saveA[Line.speed] === '8' && saveA[Line.level(1)] === '2' &&
        saveA[Line.level(2)] === '1' && saveA[Line.level(6)] === '1' && Object.keys(replaysA).length >= 2,
        `walk ${stateA}, grid ${wonSame ? 'as' : 'not as'} on the desktop, speed ${saveA[Line.speed]}, levels 1 2 6: ${[1, 2, 6].map((n) => saveA[Line.level(n)])}, ` +
        `replays ${Object.keys(replaysA).join(' ')}`);

  // B takes the game back: it starts afresh from what A stored.
  await b.bringToFront();
  await b.click('#notice-button');
  await waitScreen(b, Screens.Intro);
  const readB = await saveLines(b);
  check('two tabs: the tab taking the game back starts from what the other stored',
        readB.join() === saveA.join(), readB.slice(0, 3).join(' '));
  await tap(b, 'b');
  await waitScreen(b, Screens.MainMenu);
  await sleep(300);
  await tap(b, 'Enter');
  await waitScreen(b, Screens.Changing);
  await waitScreen(b, Screens.MainMenu);
  for (let i = 0; i < 3; i++) await tap(b, 'ArrowDown', 200);
  await tap(b, 'Enter');
  await waitScreen(b, Screens.Game);
  await sleep(1000);
  for (const key of ['a', 'ArrowRight', 'a', 'ArrowRight', 'a']) await tap(b, key, key === 'a' ? 1200 : 300);
  const syncs = await b.evaluate(() => window.quopzPage.syncs);
  await tap(b, 'Escape');
  const paused = await waitScreen(b, Screens.Pause);
  await waitFor(b, (n) => window.quopzPage.syncs > n, syncs, 5000);

  await b.reload({ waitUntil: 'load' });
  await waitScreen(b, Screens.Intro);
  const after = await saveLines(b);
  const stored = await storedFiles(b);
  const lostRecords = RecordLines.filter((i) => Number(after[i]) < Number(saveA[i]));
  const lostReplays = Object.keys(replaysA).filter((name) =>
    !(name in stored) || (name !== 'replays/last.qrp' && stored[name] !== replaysA[name]));
  check('two tabs: after B played and paused, a reload keeps A\'s speed, levels, records and replays',
        paused && after[Line.speed] === '8' && after[Line.level(1)] === '2' && after[Line.level(2)] === '1' &&
        after[Line.level(6)] === '1' && lostRecords.length === 0 && lostReplays.length === 0,
        `paused ${paused}, speed ${after[Line.speed]}, levels 1 2 6: ${[1, 2, 6].map((n) => after[Line.level(n)])}, ` +
        `records lost at lines ${lostRecords.map((i) => i + 1).join(' ') || 'none'}, ` +
        `replays lost ${lostReplays.join(' ') || 'none'} (stored: ${Object.keys(stored).join(' ')})`);
  check('two tabs: no page errors', errors.length === 0, errors.join(' | '));
  await context.close();
  server.close();
}

// START on the main menu leaves; "Play again" (a key, then a click) starts a fresh program
// without a reload, which reaches the menu with the save file it left.
async function playAgain(browser, check, buildWeb) {
  const server = await serve(path.join(buildWeb, 'site'));
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.stack || String(e)));
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  await waitScreen(page, Screens.Intro);
  await tap(page, 'b');
  await waitScreen(page, Screens.MainMenu);
  // Something of the player's own in the save: Quop Speed 3 in the Options (stored at once).
  for (let i = 0; i < 3; i++) await tap(page, 'ArrowDown', 200);
  await tap(page, 'Enter', 1200);
  await tap(page, 'ArrowRight', 300);
  await tap(page, 'y', 1200);
  await waitScreen(page, Screens.MainMenu);
  const before = await saveLines(page);
  for (const [n, how] of [[2, 'a key'], [3, 'a click']]) {
    await tap(page, 'Escape');
    await waitFor(page, () => !document.getElementById('notice').hidden);
    const ended = await notice(page);
    const frames = await page.evaluate(() => window.quopzPage.frames);
    await sleep(300);
    const still = (await page.evaluate(() => window.quopzPage.frames)) === frames;
    check(`play again: leaving shows "Play again" (${how} next)`,
          ended.shown && /ended/.test(ended.text) && ended.button === 'Play again' && ended.run === 'ended' && still,
          JSON.stringify(ended));
    if (how === 'a key') await page.keyboard.press('x');
    else await page.mouse.click(400, 300);
    const intro = await waitScreen(page, Screens.Intro);
    await tap(page, 'b');
    const menu = await waitScreen(page, Screens.MainMenu);
    const again = await saveLines(page);
    check(`play again (${how}): a fresh program reaches the title and the menu, the save as it was`,
          intro && menu && await page.evaluate(() => window.quopzPage.runs) === n && again.join() === before.join() &&
          before[Line.speed] === '8', `runs ${await page.evaluate(() => window.quopzPage.runs)}, speed ${again[Line.speed]}`);
  }
  check('play again: no page errors', errors.length === 0, errors.join(' | '));
  await context.close();
  server.close();
}

// The page's clock and visibility under the test's hand: `__away(ms)` moves the clock on by
// `ms` (as a frozen page finds it on waking), `__setHidden(h)` hides or shows the page.
function clockAndVisibility() {
  const real = performance.now.bind(performance);
  let skew = 0, hidden = false;
  performance.now = () => real() + skew;
  window.__away = (ms) => { skew += ms; };
  Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
  Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden });
  window.__setHidden = (h) => {
    hidden = h;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  // Frozen by the test (CDP): the clock finds two minutes gone when the page wakes.
  document.addEventListener('freeze', () => { skew += 120000; });
}

// A Fixed Timer game (a minute) hidden, then frozen: each time the pause menu opens, and
// though two minutes pass on the page's clock, the game goes on afterwards. Hidden on the
// main menu, nothing changes.
async function hiddenPage(browser, check, buildWeb, desktop) {
  const server = await serve(path.join(buildWeb, 'site'));
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.stack || String(e)));
  await page.evaluateOnNewDocument(clockAndVisibility);
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  await waitScreen(page, Screens.Intro);
  await tap(page, 'b');
  await waitScreen(page, Screens.MainMenu);
  await sleep(300);
  await page.evaluate(() => { window.__setHidden(true); window.__away(5000); });
  await sleep(800);
  const onMenu = await shown(page);
  await page.evaluate(() => window.__setHidden(false));
  check('hidden page: on the main menu nothing changes', onMenu === Screens.MainMenu &&
        await page.evaluate(() => window.quopzPage.awayPauses) === 0, `screen ${onMenu}`);

  // Single Player, Timer Mode, Fixed Timer.
  await tap(page, 'Enter');
  await waitScreen(page, Screens.Changing);
  await waitScreen(page, Screens.MainMenu);
  await tap(page, 'ArrowDown', 200);
  await tap(page, 'Enter');
  await waitScreen(page, Screens.Changing);
  await waitScreen(page, Screens.MainMenu);
  await tap(page, 'Enter');
  const playing = await waitScreen(page, Screens.Game);
  await sleep(1500);
  await page.evaluate(() => { window.__setHidden(true); window.__away(120000); });
  const paused = await waitScreen(page, Screens.Pause, 5000);
  await sleep(500);
  const held = await shown(page);
  await page.evaluate(() => window.__setHidden(false));
  await tap(page, 'Escape', 2500);
  const going = await shown(page);
  check('hidden page: a Fixed Timer game hidden opens the pause menu, and two minutes away do not end it',
        playing && paused && held === Screens.Pause && Math.floor(going / 10) === Screens.Game,
        `in play ${playing}, paused ${paused}, then ${held}, after resuming ${going}`);

  // Frozen and woken (Chromium's page lifecycle): the same.
  const client = await page.target().createCDPSession();
  await client.send('Page.setWebLifecycleState', { state: 'frozen' });
  await sleep(500);
  await client.send('Page.setWebLifecycleState', { state: 'active' });
  const frozen = await waitScreen(page, Screens.Pause, 5000);
  await tap(page, 'Escape', 2500);
  const goingOn = await shown(page);
  check('frozen page: the game pauses, and the clock does not jump on waking',
        frozen && Math.floor(goingOn / 10) === Screens.Game, `paused ${frozen}, after resuming ${goingOn}`);

  // The game left as a tab taking it over makes it leave (webLeave): its replay, the hidden
  // page's pauses among its presses, verifies on the desktop.
  await page.evaluate(() => Module._webLeave());
  await waitFor(page, () => window.quopzPage.run === 'ended');
  const replay = await page.evaluate(() => Array.from(Module.FS.readFile('/game/replays/last.qrp')));
  const file = path.join(os.tmpdir(), `quopz-hidden-${process.pid}.qrp`);
  fs.writeFileSync(file, Buffer.from(replay));
  const verdict = spawnSync(desktop, ['--verify', file], { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  fs.rmSync(file, { force: true });
  check('hidden page: the replay of the paused game verifies on the desktop', verdict.status === 0,
        `status ${verdict.status}: ${(verdict.stdout + verdict.stderr).trim()}`);
  check('hidden page: no page errors', errors.length === 0, errors.join(' | '));
  await context.close();
  server.close();
}

// Installable, a favicon, offline after a full load; a new build's worker replaces the cache.
async function installOffline(browser, check, buildWeb, figures) {
  // A copy of the site, so that the test can make a "new build" of it.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quopz-site-'));
  for (const name of fs.readdirSync(path.join(buildWeb, 'site'))) fs.copyFileSync(path.join(buildWeb, 'site', name), path.join(folder, name));
  const server = await serve(folder);
  // (Chromium installs nothing from a private context: this test has the browser's own.)
  // Offline, the server drops every request unanswered.
  let offline = false;
  const answer = server.listeners('request')[0];
  server.removeAllListeners('request');
  server.on('request', (req, res) => (offline ? req.socket.destroy() : answer(req, res)));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const page = await browser.newPage();
  const errors = [], missing = [];
  page.on('pageerror', (e) => errors.push(e.stack || String(e)));
  page.on('response', (r) => { if (r.status() >= 400) missing.push(`${r.status()} ${r.url()}`); });
  await page.goto(origin + '/', { waitUntil: 'load' });
  await waitScreen(page, Screens.Intro);
  const controlled = await waitFor(page, () => !!navigator.serviceWorker.controller);
  const client = await page.target().createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  figures['installability errors'] = installabilityErrors;
  check('install: Chromium finds the page installable', controlled && installabilityErrors.length === 0,
        `controlled ${controlled}: ${JSON.stringify(installabilityErrors)}`);
  const manifest = await page.evaluate(() => fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()));
  const icon = await page.evaluate(() => {
    const link = document.querySelector('link[rel=icon]');
    return link && fetch(link.href).then((r) => r.ok && r.headers.get('content-type'));
  });
  check('install: the manifest names the game, its icons, a dark theme, full screen in landscape',
        manifest.name === 'Quopz' && manifest.display === 'fullscreen' && /landscape/.test(manifest.orientation) &&
        /^#[0-3]/.test(manifest.theme_color) && manifest.icons.some((i) => parseInt(i.sizes, 10) >= 144),
        JSON.stringify(manifest));
  check('favicon: served from the game\'s icons, nothing missing on a load', icon === 'image/png' && missing.length === 0,
        `${icon}; ${missing.join(' ')}`);

  // Offline: the server stops answering; a reload reaches the title, and the menu.
  const kept = await page.evaluate(() => caches.keys());
  offline = true;
  server.closeAllConnections();
  let played = false;
  try {
    await page.reload({ waitUntil: 'load' });
    played = await waitScreen(page, Screens.Intro);
    await tap(page, 'b');
    played = played && await waitScreen(page, Screens.MainMenu);
  } catch (e) {
    errors.push(String(e));
  }
  check('offline: after a full load, a reload without the server reaches the title and the menu', played,
        `caches ${kept.join(' | ')}`);

  // A new build: another worker version, whose cache replaces the old one.
  offline = false;
  const worker = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  const version = /var Version = '([^']+)'/.exec(worker)[1];
  fs.writeFileSync(path.join(folder, 'sw.js'), worker.replace(version, 'new-build'));
  await page.reload({ waitUntil: 'load' });
  const replaced = await waitFor(page, () => caches.keys().then((k) => k.length === 1 && / new-build$/.test(k[0])),
                                 undefined, 15000);
  check('offline: a new build\'s worker replaces the old cache', version !== 'new-build' && replaced,
        (await page.evaluate(() => caches.keys())).join(' | '));
  check('install: no page errors', errors.length === 0, errors.join(' | '));
  await page.close();
  server.close();
  fs.rmSync(folder, { recursive: true, force: true });
}

// `desktop`: the desktop's quopz, which verifies the page's replays.
async function runKeep(browser, check, buildWeb, walkDir, desktop, figures) {
  await playAgain(browser, check, buildWeb);
  await hiddenPage(browser, check, buildWeb, desktop);
  await installOffline(browser, check, buildWeb, figures);
  await twoTabs(browser, check, buildWeb, walkDir, figures);
}

module.exports = { runKeep };
