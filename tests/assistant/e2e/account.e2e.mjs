// The official SDK client through `quillfen --mcp`, the relay and the application it starts, over
// the fake account the harness has synced. Run by the account_e2e harness, which sets the
// environment and checks afterwards that exactly one application was started.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import * as expected from './expected.mjs';

const env = process.env;
const home = env.QUILLFEN_HOME;
const settingsPath = join(home, 'settings.json');

// The transport passes on only a handful of variables by default; the harness's are all needed.
function transport() {
  const pass = {};
  for (const name of ['QUILLFEN_HOME', 'QUILLFEN_ASC_URL', 'QUILLFEN_LOOKUP_URL', 'DBUS_SESSION_BUS_ADDRESS',
    'QT_QPA_PLATFORM', 'PATH', 'HOME']) {
    pass[name] = env[name];
  }
  return new StdioClientTransport({ command: env.QUILLFEN_BINARY, args: ['--mcp'], env: pass, stderr: 'pipe' });
}

async function connect(name) {
  const client = new Client({ name, version: '1.0.0' });
  await client.connect(transport());
  return client;
}

function setAccess(enabled) {
  const settings = JSON.parse(readFileSync(settingsPath, 'utf8'));
  settings.mcpEnabled = enabled;
  const next = `${settingsPath}.e2e-new`;
  writeFileSync(next, JSON.stringify(settings));
  renameSync(next, settingsPath);
}

// A tool's JSON answer; fails on an error result.
async function call(client, name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  const text = result.content?.[0]?.text;
  assert.notEqual(result.isError, true, `${name} answered an error: ${text}`);
  return JSON.parse(text);
}

async function errorText(client, name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, true, `${name} should answer an error: ${JSON.stringify(result.content)}`);
  return result.content[0].text;
}

function show(value) {
  return JSON.stringify(value);
}

// The SDK's stdio transport, unframed, for the versions it may ask for.
async function bareExchange(messages) {
  const link = transport();
  const replies = [];
  let waiting;
  link.onmessage = (message) => {
    replies.push(message);
    waiting?.();
  };
  await link.start();
  try {
    for (const message of messages) {
      const before = replies.length;
      const arrived = new Promise((resolve) => { waiting = resolve; });
      await link.send(message);
      if (replies.length === before) await arrived;
    }
  } finally {
    await link.close();
  }
  return replies;
}

// Processes of the built program other than relays, in this test's home: other tests start
// the same program at the same time.
function applications() {
  let count = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let argv;
    let environment;
    try {
      argv = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
    } catch {
      continue; // ended meanwhile
    }
    if (argv[0] === env.QUILLFEN_BINARY && !argv.includes('--mcp') &&
        environment.includes(`QUILLFEN_HOME=${home}`)) {
      count += 1;
    }
  }
  return count;
}

let first;

test('the first client starts the application and reads the synced account', async (t) => {
  assert.equal(applications(), 0, 'the application runs before any client');
  first = await connect('e2e-first');

  await t.test('server and tools', async () => {
    assert.deepEqual(first.getServerVersion(), { name: 'quillfen', version: env.QUILLFEN_VERSION });
    const { tools } = await first.listTools();
    assert.deepEqual(tools.map((tool) => tool.name), expected.toolNames);
  });

  // The relay's first forwarded request starts the application; the answer waits for the
  // application's first figures instead of answering zeros.
  let firstApps;
  await t.test('the first call', async () => {
    firstApps = await call(first, 'apps');
    assert.equal(applications(), 1, 'the first forwarded request started the application');
  });

  await t.test('status', async () => {
    const status = await call(first, 'status');
    assert.equal(applications(), 1);
    assert.equal(status.connected, true, show(status));
    assert.equal(status.demo, false);
    assert.equal(status.apps, expected.publishedApps);
    assert.match(status.last_synced, /Z$/);
    const synced = Date.parse(status.last_synced);
    assert.ok(synced >= Date.parse(env.QF_SYNC_START) - 1000 && synced <= Date.parse(env.QF_SYNC_END),
      `${status.last_synced} within the sync`);
  });

  await t.test('apps', async () => {
    const apps = await call(first, 'apps');
    assert.deepEqual(apps.apps.map((app) => [app.app_id, app.name]),
      [[expected.ledger.id, expected.ledger.name], [expected.trail.id, expected.trail.name]], show(apps));
    // Exchange rates may arrive meanwhile, so Trail Notes' euro proceeds are left out.
    const figures = (answer) => answer.apps.map((app) => [app.app_id, app.downloads_30d, app.open_suggestions,
      app.latest_release, app.app_id === expected.ledger.id ? app.proceeds_30d : null]);
    assert.deepEqual(apps.apps.map((app) => [app.app_id, app.downloads_30d]), expected.downloads30d, show(apps));
    assert.equal(apps.apps[0].proceeds_30d, expected.sales.proceeds);
    assert.deepEqual(figures(firstApps), figures(apps), `the first call: ${show(firstApps)}`);
  });

  await t.test('reviews and ratings', async () => {
    const reviews = await call(first, 'reviews', { app: 'Pocket Ledger' });
    assert.equal(reviews.counts.reviews, expected.ledgerReviews.total, show(reviews));
    assert.equal(reviews.counts.average, expected.ledgerReviews.average);
    assert.equal(reviews.counts.unanswered, expected.ledgerReviews.unanswered);
    assert.equal(reviews.counts.unanswered_1_2_star, expected.ledgerReviews.unansweredLow);

    const ratings = await call(first, 'ratings', { app: 'Pocket Ledger' });
    assert.deepEqual(ratings.apps.map((app) => app.app_id), [expected.ledger.id], show(ratings));
    assert.deepEqual(ratings.apps[0].by_country, expected.ledgerRatings);
  });

  await t.test('sales and subscriptions', async () => {
    const summary = await call(first, 'sales_summary', { days: 3650 });
    assert.equal(summary.total.first_downloads, expected.sales.firstDownloads, show(summary));
    assert.equal(summary.total.other_units, expected.sales.otherUnits);
    assert.equal(summary.total.proceeds, expected.sales.proceeds);
    assert.deepEqual(summary.unconverted, expected.sales.unconverted);

    const subscriptions = await call(first, 'subscriptions', { app: 'Pocket Ledger' });
    assert.equal(subscriptions.total.active, expected.subscriptions.active, show(subscriptions));
    assert.deepEqual(subscriptions.events, expected.subscriptions.events);
  });

  await t.test('analytics', async () => {
    const funnel = await call(first, 'conversion_funnel', { app: 'Pocket Ledger' });
    assert.equal(funnel.total.impressions, expected.funnel.impressions, show(funnel));
    assert.equal(funnel.total.search_impressions, expected.funnel.searchImpressions);
    assert.equal(funnel.total.product_page_views, expected.funnel.pageViews);
    await call(first, 'app_usage');

    const reports = await call(first, 'analytics_report', { app: 'Pocket Ledger' });
    assert.deepEqual(reports.reports, { [expected.engagementReport.category]: [expected.engagementReport.name] }, show(reports));
    const grouped = await call(first, 'analytics_report',
      { app: 'Pocket Ledger', report: expected.engagementReport.name, group_by: ['Source Type'] });
    assert.equal(grouped.instances_read, expected.engagementInstances, show(grouped));
    assert.deepEqual(grouped.groups, expected.bySourceType);
  });

  await t.test('derived tools', async () => {
    for (const [name, key] of [['portfolio', 'apps'], ['suggestions', 'apps'], ['releases', 'releases']]) {
      const answer = await call(first, name);
      assert.ok(key in answer, `${name}: ${show(answer)}`);
    }
  });

  await t.test('store listing', async () => {
    const listing = await call(first, 'store_listing', { app: 'Pocket Ledger', assets: true });
    assert.deepEqual(listing.live, expected.listing.live, show(listing));
    assert.deepEqual(listing.prepared, expected.listing.prepared);
    assert.deepEqual(listing.assets, expected.listing.assets);
  });

  await t.test('release status and marketing surfaces', async () => {
    const status = await call(first, 'release_status', { app: 'Pocket Ledger' });
    assert.deepEqual(status.versions.map((version) => version.versionString), expected.ledgerVersions, show(status));
    assert.equal(status.versions[0].phased_release, null);
    assert.deepEqual(status.versions[1].phased_release, expected.phasedRelease);
    assert.deepEqual(status.review_submissions.map((row) => row.id), expected.submissionIDs);

    const surfaces = await call(first, 'marketing_surfaces', { app: 'Pocket Ledger' });
    assert.deepEqual(surfaces.custom_product_pages.map((row) => row.id), [expected.customPage], show(surfaces));
    assert.deepEqual(surfaces.product_page_tests, []);
    assert.deepEqual(surfaces.in_app_events, []);
  });

  await t.test('products and pricing', async () => {
    const products = await call(first, 'products', { app: 'Pocket Ledger', prices: true });
    const text = show(products);
    assert.deepEqual(products.in_app_purchases.map((row) => [row.id, row.prices]), expected.iapPrices, text);
    assert.deepEqual(products.subscription_groups.map((group) => [group.id, group.subscriptions.map((row) => [row.id, row.prices])]),
      [[expected.subscription.group, [[expected.subscription.id, expected.subscription.prices]]]], text);

    const pricing = await call(first, 'pricing', { app: 'Pocket Ledger' });
    assert.deepEqual(pricing.price, { error: expected.texts.priceForbidden }, show(pricing));
    assert.equal(pricing.availability.available_count, expected.territories.available);
    assert.equal(pricing.availability.unavailable_count, expected.territories.unavailable);
  });

  await t.test('performance and reports', async () => {
    const performance = await call(first, 'performance', { app: 'Pocket Ledger' });
    assert.equal(performance.metrics.series.length, expected.metricSeries, show(performance));
    assert.equal('diagnostics' in performance, false);

    const sales = await first.callTool({ name: 'sales_report', arguments: {} });
    assert.notEqual(sales.isError, true, show(sales));
    assert.equal(sales.content[0].text, expected.salesReport);
    assert.equal(await errorText(first, 'finance_report'), expected.texts.financeRole);
  });

  await t.test('raw reads and lookups', async () => {
    const apps = await first.callTool({ name: 'asc_get', arguments: { path: '/v1/apps?limit=200' } });
    // The fake names itself in links.self, on a port of its own choosing.
    assert.equal(apps.content[0].text,
      JSON.stringify({ ...expected.appsDocument, links: { self: env.QUILLFEN_ASC_URL } }));
    assert.equal(await errorText(first, 'asc_get', { path: '/v1/users' }), expected.texts.membersWithheld);

    const lookup = await call(first, 'app_lookup', { app_ids: expected.ledger.id });
    assert.deepEqual(lookup.apps.map((row) => [String(row.app_id), row.bundle_id]),
      [[expected.ledger.id, expected.ledger.bundleId]], show(lookup));
  });

  await t.test('refusals', async () => {
    assert.equal(await errorText(first, 'products'), expected.texts.passApp);
    assert.equal(await errorText(first, 'nope'), expected.texts.unknownTool);
  });

  await t.test('calls started together each get their own answer', async () => {
    const [status, reviews, ratings, subscriptions, unknown] = await Promise.all([
      call(first, 'status'),
      call(first, 'reviews', { app: 'Pocket Ledger' }),
      call(first, 'ratings', { app: 'Pocket Ledger' }),
      call(first, 'subscriptions', { app: 'Pocket Ledger' }),
      errorText(first, 'nope'),
    ]);
    assert.equal(status.apps, expected.publishedApps);
    assert.equal(reviews.counts.reviews, expected.ledgerReviews.total);
    assert.deepEqual(ratings.apps[0].by_country, expected.ledgerRatings);
    assert.equal(subscriptions.total.active, expected.subscriptions.active);
    assert.equal(unknown, expected.texts.unknownTool);
  });
});

test('each protocol version the SDK speaks is answered with itself, then a call goes through', async () => {
  for (const protocolVersion of ['2024-11-05', '2025-03-26', '2025-06-18', '2025-11-25']) {
    const replies = await bareExchange([
      { jsonrpc: '2.0', id: 1, method: 'initialize',
        params: { protocolVersion, capabilities: {}, clientInfo: { name: 'e2e-bare', version: '0' } } },
      { jsonrpc: '2.0', id: 2, method: 'tools/call', params: { name: 'status', arguments: {} } },
    ]);
    assert.equal(replies[0].result.protocolVersion, protocolVersion);
    assert.equal(replies[1].id, 2);
    assert.equal(JSON.parse(replies[1].result.content[0].text).connected, true, show(replies[1]));
  }
});

test('switching access off answers connected and new clients with their sentences', async () => {
  setAccess(false);
  try {
    const result = await first.callTool({ name: 'status', arguments: {} });
    assert.equal(result.isError, true);
    assert.equal(result.content[0].text, expected.texts.accessTurnedOff);

    const second = await connect('e2e-second');
    try {
      assert.equal(await errorText(second, 'status'), expected.texts.accessOff);
    } finally {
      await second.close();
    }
  } finally {
    setAccess(true);
    await first.close();
  }
  const settings = JSON.parse(readFileSync(settingsPath, 'utf8'));
  assert.ok(settings.mcpClients['e2e-first'] && settings.mcpClients['e2e-second'], show(settings.mcpClients));
});
