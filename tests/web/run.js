// Drives the web builds in Debian's headless Chromium (puppeteer-core).
//  - The proof pages: the frames equal the desktop's, the canvas shows them, keys, a
//    gamepad and the touch screen reach the program, data/ survives a reload in IndexedDB
//    (and a browser without IndexedDB still plays), nothing is fetched from elsewhere, and
//    sound runs after a key; frames per second and the main thread's busy share.
//  - The game's check page: the walk the desktop's quopz_web_walk recorded plays to the
//    same end, and its frames (the title, the main menu, a free game after four shots, the
//    results, the level grid, a tutorial message) equal the desktop's.
//  - The game's page: B on the title, the menus and a free game by the keyboard, a minute
//    of play (its frame rate and busy share), START pauses, a gamepad and the touch screen
//    reach the game, sound after the first key, the picture set changes in Options, the
//    save and the picture set survive a reload, leaving ends the program.
//  - The game's page on a phone and for a new player (phone.js): stick taps, the picture's
//    size in device pixels, the help, the loading text.
// Prints one line per check and "N passed, N failed" at the end; exits 1 on any failure.
//
//   node run.js BUILD_WEB WALK QUOPZ   (BUILD_WEB: build-web, with proof/ from
//                                 web/proof/build.sh, site/ and check/ from scripts/web.sh
//                                 --check; WALK: the folder quopz_web_walk wrote; QUOPZ: the
//                                 desktop's program, which verifies the page's replays)
'use strict';

const fs = require('fs');
const path = require('path');
const { serve, launch, Screens, shown, waitScreen } = require('./harness');
const { runPhone } = require('./phone');
const { runKeep } = require('./keep');

const buildWeb = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const proofDir = path.join(buildWeb, 'proof');
const walkDir = path.resolve(process.argv[3] || path.join(buildWeb, 'walk'));
const desktop = path.resolve(process.argv[4] || path.join(buildWeb, '../build/quopz'));
const Width = 320, Height = 240;
let passed = 0, failed = 0;

function check(name, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFrames(page, count, timeout = 20000) {
  await page.waitForFunction((n) => window.quopzPage && window.quopzPage.ready && window.quopzPage.frames >= n,
                             { timeout, polling: 50 }, count);
}

// The desktop's frame, as written by the desktop build (rows of 320 little-endian 565).
function desktopFrame(n) {
  return fs.readFileSync(path.join(proofDir, 'frames', `frame-${n}.rgb565`));
}

// How two 565 frames differ: pixels, and the largest step of any channel in 5-6-5 units.
function compare565(a, b) {
  let pixels = 0, step = 0;
  for (let i = 0; i < Width * Height; i++) {
    const p = a.readUInt16LE(i * 2), q = b.readUInt16LE(i * 2);
    if (p === q) continue;
    pixels++;
    step = Math.max(step, Math.abs((p >> 11) - (q >> 11)), Math.abs(((p >> 5) & 63) - ((q >> 5) & 63)),
                    Math.abs((p & 31) - (q & 31)));
  }
  return { pixels, step };
}

async function pageFrame(page, n) {
  const bytes = await page.evaluate((n) => {
    const at = Module._proof_frame(n), pitch = Module._proof_pitch();
    const out = [];
    for (let y = 0; y < 240; y++) out.push(...Module.HEAPU8.subarray(at + y * pitch, at + y * pitch + 640));
    return out;
  }, n);
  return Buffer.from(bytes);
}

// The canvas against the program's surface as it is now (the last frame it presented).
async function canvasShowsSurface(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, 320, 240).data;
    const at = Module._proof_surface(), pitch = Module._proof_pitch();
    let differ = 0, dark = 0;
    for (let y = 0; y < 240; y++) {
      for (let x = 0; x < 320; x++) {
        const p = Module.HEAPU16[(at + y * pitch + x * 2) >> 1];
        const i = (y * 320 + x) * 4;
        const r = ((p >> 11) & 31) * 255 / 31 | 0, g = ((p >> 5) & 63) * 255 / 63 | 0, b = (p & 31) * 255 / 31 | 0;
        if (pixels[i] !== r || pixels[i + 1] !== g || pixels[i + 2] !== b || pixels[i + 3] !== 255) differ++;
        if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 30) dark++;
      }
    }
    return { differ, dark };
  });
}

async function cursor(page) {
  return page.evaluate(() => Module._proof_cursor());
}

async function measure(page, seconds) {
  const before = await page.metrics();
  const frames0 = await page.evaluate(() => window.quopzPage.frames);
  const work0 = await page.evaluate(() => [Module._proof_busy_ms(), Module._proof_frames()]);
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const after = await page.metrics();
  const frames1 = await page.evaluate(() => window.quopzPage.frames);
  const wall = (Date.now() - t0) / 1000;
  const work1 = await page.evaluate(() => [Module._proof_busy_ms(), Module._proof_frames()]);
  return {
    fps: (frames1 - frames0) / wall,
    busy: (after.TaskDuration - before.TaskDuration) / wall,
    script: (after.ScriptDuration - before.ScriptDuration) / wall,
    // The program's own work per frame (events, drawing, the canvas), in ms.
    frameMs: (work1[0] - work0[0]) / Math.max(1, work1[1] - work0[1]),
    // Frames drawn back to back, ms each: the code's speed without the pacing (the best
    // of five runs of 100, the machine being shared).
    benchMs: await page.evaluate(() => Math.min(...[0, 1, 2, 3, 4].map(() => Module._proof_bench(100)))),
  };
}

async function runVariant(variant, browser, figures) {
  const folder = path.join(proofDir, `site-${variant}`);
  const server = await serve(folder);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const page = await browser.newPage();
  const elsewhere = [];
  page.on('request', (req) => {
    if (!req.url().startsWith(origin + '/')) elsewhere.push(req.url());
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(origin + '/', { waitUntil: 'load' });
  await waitFrames(page, 10);
  const name = (s) => `${variant}: ${s}`;

  // The pixels are SDL's: the desktop's frames, byte for byte.
  for (const n of [0, 57]) {
    const d = compare565(await pageFrame(page, n), desktopFrame(n));
    figures[`${variant} frame ${n}`] = d;
    check(name(`frame ${n} equals the desktop's`), d.pixels === 0,
          `${d.pixels} pixels differ, largest step ${d.step}`);
  }
  await waitFrames(page, (await page.evaluate(() => window.quopzPage.frames)) + 2);
  const shown = await canvasShowsSurface(page);
  check(name('the canvas shows the presented frame'), shown.differ === 0 && shown.dark < Width * Height,
        `${shown.differ} pixels differ`);
  const scale = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.clientWidth, c.clientHeight, getComputedStyle(c).imageRendering];
  });
  check(name('the canvas is scaled by a whole factor, crisp'),
        scale[0] === 960 && scale[1] === 720 && scale[2] === 'pixelated', scale.join(' '));
  fs.mkdirSync(path.join(proofDir, 'screens'), { recursive: true });
  await page.screenshot({ path: path.join(proofDir, 'screens', `${variant}.png`) });

  // Keys: right moves the sprite, A (a key) saves and plays the beep.
  const c0 = await cursor(page);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Numpad6');
  await sleep(200);
  check(name('arrow and keypad keys reach the program'), (await cursor(page)) === c0 + 8000,
        `${c0} -> ${await cursor(page)}`);
  const s0 = await page.evaluate(() => Module._proof_saves());
  await page.keyboard.press('a');
  await page.keyboard.press('Enter');
  await sleep(300);
  const s1 = await page.evaluate(() => Module._proof_saves());
  check(name('A and Enter are the A button'), s1 === s0 + 2, `${s0} -> ${s1}`);
  await page.waitForFunction(() => window.quopzPage.syncs > 0, { timeout: 5000 }).catch(() => {});
  check(name('the save was written to IndexedDB'), await page.evaluate(() => window.quopzPage.syncs > 0));

  // Sound runs once a key has been pressed, and the mixer makes it.
  await sleep(600);
  const audio = await page.evaluate(() => Module.webAudio &&
    { state: Module.webAudio.context.state, blocks: Module.webAudio.blocks, rate: Module.webAudio.context.sampleRate });
  figures[`${variant} audio`] = audio;
  check(name('WebAudio runs the mixer after a key'), !!audio && audio.state === 'running' && audio.blocks > 2,
        JSON.stringify(audio));

  // A gamepad in the standard mapping: d-pad right moves, south is A.
  await page.evaluate(() => {
    const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.fakePad = pad;
    navigator.getGamepads = () => [pad];
  });
  const c1 = await cursor(page);
  await page.evaluate(() => { window.fakePad.buttons[15].pressed = true; });
  await sleep(150);
  await page.evaluate(() => { window.fakePad.buttons[15].pressed = false; window.fakePad.buttons[0].pressed = true; });
  await sleep(150);
  await page.evaluate(() => { window.fakePad.buttons[0].pressed = false; window.fakePad.axes[0] = -1; });
  await sleep(150);
  await page.evaluate(() => { window.fakePad.axes[0] = 0; });
  await sleep(150);
  const s2 = await page.evaluate(() => Module._proof_saves());
  check(name('gamepad d-pad, stick and south button'), (await cursor(page)) === c1 && s2 === s1 + 1,
        `cursor ${c1} -> ${await cursor(page)}, saves ${s1} -> ${s2}`);

  // Touch: two fingers at once, the stick held right while A is tapped.
  const client = await page.target().createCDPSession();
  const centre = (sel) => page.evaluate((sel) => {
    const b = document.querySelector(sel).getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, r: b.width / 2 };
  }, sel);
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 5, y: 5, id: 9 }] });
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(100);
  const stick = await centre('#stick'), a = await centre('#face-buttons [data-button="12"]');
  check(name('touch controls appear on a touch'), await page.evaluate(() => !document.getElementById('touch').hidden));
  await page.screenshot({ path: path.join(proofDir, 'screens', `${variant}-touch.png`) });
  const c2 = await cursor(page);
  const finger = { x: stick.x + stick.r * 0.8, y: stick.y, id: 1 };
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger] });
  await sleep(100);
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger, { x: a.x, y: a.y, id: 2 }] });
  await sleep(100);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [finger] });
  await sleep(100);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(200);
  const s3 = await page.evaluate(() => Module._proof_saves());
  check(name('multi-touch: stick and A together'), (await cursor(page)) === c2 + 4000 && s3 === s2 + 1,
        `cursor ${c2} -> ${await cursor(page)}, saves ${s2} -> ${s3}`);

  // Frame rate and the main thread's share, over five seconds.
  const m = await measure(page, 5);
  figures[`${variant} timing`] = m;
  check(name('about 30 frames a second'), m.fps > 27 && m.fps < 33, m.fps.toFixed(1));

  // The save file survives a reload.
  await page.reload({ waitUntil: 'load' });
  await waitFrames(page, 5);
  const s4 = await page.evaluate(() => Module._proof_saves());
  check(name('data/ survives a reload'), s4 === s3, `${s3} saved, ${s4} read back`);
  // (One record a file, keyed as emscripten's IDBFS keys them.)
  const stored = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/store');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const keys = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => { open.result.close(); resolve(keys.result.map(String)); };
    };
  }));
  check(name('IndexedDB keeps only the files the program wrote'), stored.join() === '/store/data/save.txt', stored.join());

  check(name('nothing fetched from elsewhere'), elsewhere.length === 0, elsewhere.join(' '));
  check(name('no page errors'), errors.length === 0, errors.join(' | '));
  await page.close();
  server.close();
}

// When the browser refuses IndexedDB the page still plays: it only forgets.
async function runWithoutStorage(browser) {
  const server = await serve(path.join(proofDir, 'site-asyncify'));
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    // As a browser that keeps nothing refuses: opening the database throws.
    IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  let ran = true;
  try {
    await waitFrames(page, 10);
    await page.keyboard.press('a');
    await sleep(300);
  } catch (e) {
    ran = false;
  }
  const saves = ran ? await page.evaluate(() => Module._proof_saves()) : -1;
  check('IndexedDB refused: the page still plays and saves in memory', ran && saves >= 1 && errors.length === 0,
        `saves ${saves}; ${errors.join(' | ')}`);
  await page.close();
  server.close();
}


// -- The game ------------------------------------------------------------------------------

// A 565 frame widened as the page widens it (c * 255 / max), against the canvas's RGBA.
async function canvasShows(page, frame) {
  const pixels = await page.evaluate(() => Array.from(
    document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data));
  let differ = 0;
  for (let i = 0; i < Width * Height; i++) {
    const p = frame.readUInt16LE(i * 2);
    const rgb = [((p >> 11) & 31) * 255 / 31 | 0, ((p >> 5) & 63) * 255 / 63 | 0, (p & 31) * 255 / 31 | 0];
    if (pixels[i * 4] !== rgb[0] || pixels[i * 4 + 1] !== rgb[1] || pixels[i * 4 + 2] !== rgb[2]) differ++;
  }
  return differ;
}

// The walk of quopz_web_walk in the check page; its frames against the desktop's.
async function runCheck(browser, figures) {
  const server = await serve(path.join(buildWeb, 'check'));
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const walk = fs.readFileSync(path.join(walkDir, 'walk.txt'), 'utf8');
  await page.evaluateOnNewDocument((w) => { window.quopzWalk = w; }, walk);
  const began = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  // (The exports exist before the runtime is ready and throw until it is: a slow load
  // meets them so.)
  await page.waitForFunction(() => {
    try {
      return Module._check_state() !== 0;
    } catch (e) {
      return false;
    }
  }, { timeout: 300000, polling: 200 });
  const steps = await page.evaluate(() => Module._check_steps());
  figures['check walk'] = { steps, seconds: (Date.now() - began) / 1000 };
  check('game: the walk ends in the browser as on the desktop', await page.evaluate(() => Module._check_state()) === 1,
        `${steps} steps`);
  const count = await page.evaluate(() => Module._check_frames());
  const names = [];
  for (let i = 0; i < count; i++) {
    const { name, bytes } = await page.evaluate((i) => {
      let name = '';
      for (let p = Module._check_name(i); Module.HEAPU8[p]; p++) name += String.fromCharCode(Module.HEAPU8[p]);
      const at = Module._check_pixels(i), pitch = Module._check_pitch(i), out = [];
      for (let y = 0; y < 240; y++) out.push(...Module.HEAPU8.subarray(at + y * pitch, at + y * pitch + 640));
      return { name, bytes: out };
    }, i);
    names.push(name);
    const desktop = fs.readFileSync(path.join(walkDir, `${name}.rgb565`));
    const d = compare565(Buffer.from(bytes), desktop);
    figures[`game ${name}`] = d;
    // Exactly: the sysroot's FreeType flattens curves as the desktop's does (without
    // web/libs/freetype/bezier-dda.patch the 80-point letters differ at an edge pixel).
    check(`game: the ${name} frame equals the desktop's`, d.pixels === 0,
          `${d.pixels} pixels differ, largest step ${d.step}`);
    await page.evaluate((i) => Module._check_show(i), i);
    const shown = await canvasShows(page, Buffer.from(bytes));
    check(`game: the canvas shows the ${name} frame`, shown === 0, `${shown} pixels differ`);
  }
  check('game: the walk kept its six frames',
        names.join() === 'title,menu,play,results,grid,tutorial', names.join());
  check('game: check page without errors', errors.length === 0, errors.join(' | '));
  await page.close();
  server.close();
}

async function tap(page, key, gap = 120) {
  await page.keyboard.press(key);
  await sleep(gap);
}
// Which lines of a save file differ from the shipped one's, as "line: shipped -> now".
function linesChanged(shipped, now) {
  const a = shipped.split('\n'), b = now.split('\n');
  return a.map((v, i) => (v === b[i] ? '' : `line ${i + 1}: ${v} -> ${b[i]}`)).filter(Boolean).join(', ') || 'as shipped';
}
const saveOf = (page) => page.evaluate(() => {
  const FS = Module.FS, st = FS.lstat('/game/data/2.png');
  return { link: FS.isLink(st.mode), text: FS.readFile('/game/data/2.png', { encoding: 'utf8' }) };
});

// The canvas where the menus draw the picture set's logo (114 x 68 at 103, 0), as RGBA. The
// two sets' logos differ in two thirds of their pixels; the stars behind a logo's clear
// pixels move in a few.
const logoBox = (page) => page.evaluate(() =>
  Array.from(document.getElementById('screen').getContext('2d').getImageData(103, 0, 114, 68).data));
const LogoSame = 114 * 68 / 10, LogoOther = 114 * 68 / 3;
function pixelsApart(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
}

async function runGame(browser, figures) {
  const server = await serve(path.join(buildWeb, 'site'));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const page = await browser.newPage();
  const elsewhere = [];
  page.on('request', (req) => { if (!req.url().startsWith(origin + '/')) elsewhere.push(req.url()); });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.stack || String(e)));
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(origin + '/', { waitUntil: 'load' });
  check('game: the intro plays', await waitScreen(page, Screens.Intro), `screen ${await shown(page)}`);
  const silent = await page.evaluate(() => Module.webAudio && Module.webAudio.context.state);

  // B on the title (pressed during the intro it waits for the title), the main menu.
  await tap(page, 'b');
  check('game: B on the title opens the main menu', await waitScreen(page, Screens.MainMenu),
        `screen ${await shown(page)}`);
  await sleep(800);
  const audio = await page.evaluate(() => Module.webAudio &&
    { state: Module.webAudio.context.state, blocks: Module.webAudio.blocks });
  // (Headless Chromium may start the sound before any key; a browser a player opens does not.)
  check('game: sound runs after the first key', !!audio && audio.state === 'running' && audio.blocks > 2,
        `before the key ${silent}, after ${JSON.stringify(audio)}`);
  fs.mkdirSync(path.join(buildWeb, 'screens'), { recursive: true });
  await page.screenshot({ path: path.join(buildWeb, 'screens', 'game-menu.png') });

  const setOne = await logoBox(page);

  // Single Player, down to FreePlay, a free game.
  await tap(page, 'Enter');
  await waitScreen(page, Screens.Changing);
  await waitScreen(page, Screens.MainMenu);
  for (let i = 0; i < 3; i++) await tap(page, 'ArrowDown', 200);
  await tap(page, 'Enter');
  check('game: the keyboard starts a free game', await waitScreen(page, Screens.Game), `screen ${await shown(page)}`);
  await sleep(1500);
  // A minute of play: the frame rate and the main thread's busy share, by the page's own
  // count of frames and Chromium's task time. (FreePlay never ends by itself.)
  const before = await page.metrics(), frames0 = await page.evaluate(() => window.quopzPage.frames), t0 = Date.now();
  const moves = ['ArrowRight', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown'];
  for (let i = 0; Date.now() - t0 < 60000; i++) {
    await tap(page, moves[i % moves.length], 400);
    await tap(page, 'a', 1100);
  }
  const after = await page.metrics(), frames1 = await page.evaluate(() => window.quopzPage.frames);
  const wall = (Date.now() - t0) / 1000;
  const timing = { seconds: +wall.toFixed(1), fps: +((frames1 - frames0) / wall).toFixed(1),
                   busy: +((after.TaskDuration - before.TaskDuration) / wall).toFixed(3) };
  figures['game play timing'] = timing;
  check('game: a minute of play at 30 frames a second, the main thread busy under a quarter',
        timing.fps > 27 && timing.fps < 33 && timing.busy < 0.25, JSON.stringify(timing));
  // Shots, and the volume up: the save file START writes is the player's own.
  for (const key of ['a', 'ArrowRight', 'a']) await tap(page, key, 500);
  // The volume moves while its key is held.
  await page.keyboard.down('=');
  await sleep(600);
  await page.keyboard.up('=');
  await sleep(200);
  await page.screenshot({ path: path.join(buildWeb, 'screens', 'game-play.png') });
  await tap(page, 'Escape');
  check('game: START (Escape) pauses', await waitScreen(page, Screens.Pause), `screen ${await shown(page)}`);
  await page.waitForFunction(() => window.quopzPage.syncs > 0, { timeout: 5000 }).catch(() => {});
  const saved = await saveOf(page);
  const shipped = await page.evaluate(() => Module.FS.readFile('/assets/2.png', { encoding: 'utf8' }));
  check('game: the save file is written and stored in IndexedDB',
        !saved.link && saved.text !== shipped && await page.evaluate(() => window.quopzPage.syncs > 0),
        linesChanged(shipped, saved.text));

  // A gamepad's start returns to the game; the touch screen's START pauses it again.
  await page.evaluate(() => {
    const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.fakePad = pad;
    navigator.getGamepads = () => [pad];
  });
  await page.evaluate(() => { window.fakePad.buttons[9].pressed = true; });
  await sleep(200);
  await page.evaluate(() => { window.fakePad.buttons[9].pressed = false; });
  check('game: a gamepad reaches the game (start resumes)', await waitScreen(page, 41), `screen ${await shown(page)}`);
  await sleep(500);
  const client = await page.target().createCDPSession();
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 5, y: 5, id: 9 }] });
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(200);
  const start = await page.evaluate(() => {
    const b = document.querySelector('#menu-buttons [data-button="8"]').getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  });
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...start, id: 1 }] });
  await sleep(150);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  check('game: the touch screen reaches the game (START pauses)', await waitScreen(page, Screens.Pause),
        `screen ${await shown(page)}`);
  await page.screenshot({ path: path.join(buildWeb, 'screens', 'game-touch.png') });
  // Options from the pause: the other picture set (the logo changes), and Save Settings.
  await tap(page, 'ArrowDown', 200);
  await tap(page, 'ArrowDown', 200);
  await tap(page, 'Enter', 1500);
  const beforeChange = await logoBox(page);
  await tap(page, 'ArrowDown', 200);
  await tap(page, 'ArrowRight', 1000);
  const setTwo = await logoBox(page);
  check('game: in Options the picture set changes (the logo)',
        pixelsApart(beforeChange, setOne) < LogoSame && pixelsApart(setTwo, setOne) > LogoOther,
        `${pixelsApart(beforeChange, setOne)} then ${pixelsApart(setTwo, setOne)} of ${setOne.length / 4} pixels`);
  const syncs = await page.evaluate(() => window.quopzPage.syncs);
  await tap(page, 'ArrowDown', 200);
  await tap(page, 'ArrowDown', 200);
  await tap(page, 'Enter', 1000);
  await page.waitForFunction((n) => window.quopzPage.syncs > n, { timeout: 5000 }, syncs).catch(() => {});
  const last = await saveOf(page);

  // The save file survives a reload, and the game shows the picture set it keeps.
  await page.reload({ waitUntil: 'load' });
  await waitScreen(page, Screens.Intro);
  const again = await saveOf(page);
  check('game: the save file survives a reload',
        !again.link && again.text === last.text && again.text.split('\n')[2] === '2',
        again.link ? 'a link to the shipped file' : linesChanged(shipped, again.text));
  await tap(page, 'b');
  await waitScreen(page, Screens.MainMenu);
  await sleep(300);
  const reloaded = await logoBox(page);
  check('game: the picture set survives a reload',
        pixelsApart(reloaded, setTwo) < LogoSame && pixelsApart(reloaded, setOne) > LogoOther,
        `${pixelsApart(reloaded, setTwo)} pixels from set 2's logo, ${pixelsApart(reloaded, setOne)} from set 1's`);

  // START on the main menu leaves; the page says so (and offers to play again, keep.js).
  await tap(page, 'Escape');
  await page.waitForFunction(() => /ended/.test(document.getElementById('notice-text').textContent),
                             { timeout: 10000 }).catch(() => {});
  const status = await page.evaluate(() => document.getElementById('notice-text').textContent);
  check('game: leaving ends the program and the page says so', /ended/.test(status), status);
  check('game: nothing fetched from elsewhere', elsewhere.length === 0, elsewhere.join(' '));
  check('game: no page errors', errors.length === 0, errors.join(' | '));
  await page.close();
  server.close();
}

(async () => {
  const figures = {};
  const { browser, cleanup } = await launch();
  try {
    // QUOPZ_WEB_PARTS=proof,check,game,phone,keep (the default) chooses the parts that run.
    const parts = (process.env.QUOPZ_WEB_PARTS || 'proof,check,game,phone,keep').split(',');
    if (parts.includes('proof')) {
      for (const variant of ['asyncify', 'loop']) await runVariant(variant, browser, figures);
      await runWithoutStorage(browser);
    }
    if (parts.includes('check')) await runCheck(browser, figures);
    if (parts.includes('game')) await runGame(browser, figures);
    if (parts.includes('phone')) await runPhone(browser, buildWeb, check, figures);
    if (parts.includes('keep')) await runKeep(browser, check, buildWeb, walkDir, desktop, figures);
  } catch (e) {
    check('the run finished', false, e.stack || String(e));
  } finally {
    await browser.close();
    cleanup();
  }
  console.log('\nFigures:');
  for (const [k, v] of Object.entries(figures)) console.log(`  ${k}: ${JSON.stringify(v)}`);
  console.log(`\n${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
