// The account of tests/support/FakeAccount.cpp as an assistant should see it after one sync,
// written from that definition, never from the program's answers.
export const ledger = { id: '1000000001', name: 'Pocket Ledger', bundleId: 'com.example.pocketledger' };
export const trail = { id: '1000000002', name: 'Trail Notes' };

// Sketch Pad has only a version in preparation, so it isn't published.
export const publishedApps = 2;
export const ledgerVersions = ['1.1', '1.0']; // newest first

export const toolNames = [
  'status', 'apps', 'portfolio', 'suggestions', 'releases', 'asc_get', 'sales_report', 'store_listing',
  'reviews', 'ratings', 'sales_summary', 'subscriptions', 'conversion_funnel', 'app_usage', 'products',
  'pricing', 'release_status', 'performance', 'marketing_surfaces', 'finance_report', 'analytics_report',
  'app_lookup',
];

// Pocket Ledger's reviews: 5 (US) and 4 (DE), neither answered.
export const ledgerReviews = { total: 2, average: 4.5, unanswered: 2, unansweredLow: 0 };
export const ledgerRatings = [
  { average: 4.5, count: 10, country: 'US' },
  { average: 4, count: 2, country: 'DE' },
];

// One day's sales: 14 + 2 first downloads, 3 Pro Upgrades at 3.49 USD, Trail Notes' 0.69 in EUR.
export const sales = { firstDownloads: 16, otherUnits: 3, proceeds: 10.47, unconverted: ['EUR'] };
export const downloads30d = [[ledger.id, 14], [trail.id, 2]];
export const subscriptions = { active: 5, events: { Subscribe: 2 } };

// The engagement report's one instance: 120 search and 30 browse impressions, 25 page views.
export const funnel = { impressions: 150, searchImpressions: 120, pageViews: 25 };
export const engagementReport = { name: 'App Store Discovery and Engagement Standard', category: 'APP_STORE_ENGAGEMENT' };
export const engagementInstances = 1;
export const bySourceType = [
  { Counts: 145, 'Source Type': 'App Store search' },
  { Counts: 30, 'Source Type': 'App Store browse' },
];

// Both versions have the same en-US texts; the name and subtitle come from the app's info.
const englishTexts = {
  locale: 'en-US',
  name: { text: 'Quill', length: 5, limit: 30 },
  subtitle: { text: 'Notes', length: 5, limit: 30 },
  description: { text: 'Everything in one place.', length: 24, limit: 4000 },
  keywords: { text: 'notes,ledger', length: 12, limit: 100 },
  promotional_text: { text: '', length: 0, limit: 170 },
  whats_new: { text: 'Fixes.', length: 6, limit: 4000 },
};
export const listing = {
  live: { version: '1.0', state: 'READY_FOR_SALE', languages: [englishTexts] },
  prepared: { version: '1.1', state: 'PREPARE_FOR_SUBMISSION', languages: [englishTexts] },
  assets: { version: '1.0', by_language: { 'en-US': { 'screenshots APP_IPHONE_67': 2 } } },
};

export const phasedRelease = {
  phasedReleaseState: 'ACTIVE', startDate: '2024-01-12T00:00:00Z', totalPauseDuration: 0, currentDayNumber: 3,
};
export const submissionIDs = ['ledger-submission-2', 'ledger-submission-1'];
export const customPage = 'ledger-page-1';

function usaPrice(price, proceeds) {
  return { territory: 'USA', currency: 'USD', price, proceeds, start_date: null, end_date: null };
}
export const territories = { available: 1, unavailable: 1 };
export const metricSeries = 1;

export const iapPrices = [
  ['6000000001', [usaPrice('4.99', '3.49')]],
  ['6000000002', [usaPrice('0.99', '0.69')]],
];
export const subscription = { group: '21000001', id: '6000000101', prices: [usaPrice('2.99', '2.09')] };

// The day's sales report as the fake serves it.
export const salesReport = [
  'Provider\tSKU\tTitle\tVersion\tProduct Type Identifier\tUnits\tDeveloper Proceeds\tCountry Code\t'
    + 'Currency of Proceeds\tApple Identifier\tCustomer Price\tParent Identifier',
  'APPLE\tPOCKETLEDGER\tPocket Ledger\t1.0\t1F\t14\t0\tUS\tUSD\t1000000001\t0\t',
  'APPLE\tPRO\tPro Upgrade\t\tIA1\t3\t3.49\tUS\tUSD\t6000000001\t4.99\tPOCKETLEDGER',
  'APPLE\tTRAILNOTES\tTrail Notes\t2.0\t1F\t2\t0.69\tDE\tEUR\t1000000002\t0.99\t',
  '',
].join('\n');

export const appsDocument = {
  data: [
    { attributes: { bundleId: 'com.example.pocketledger', name: 'Pocket Ledger', sku: 'POCKETLEDGER' }, id: '1000000001', type: 'apps' },
    { attributes: { bundleId: 'com.example.trailnotes', name: 'Trail Notes', sku: 'TRAILNOTES' }, id: '1000000002', type: 'apps' },
    { attributes: { bundleId: 'com.example.sketchpad', name: 'Sketch Pad', sku: 'SKETCHPAD' }, id: '1000000003', type: 'apps' },
  ],
};

export const texts = {
  membersWithheld: "Quillfen doesn't share the team's members or invitations (names, emails, roles) with assistants.",
  passApp: 'Pass app: products is about one app. Apps: Pocket Ledger, Trail Notes.',
  unknownTool: 'Unknown tool: nope',
  financeRole: "This key's role can't read finance reports: Apple gives them only to keys with the Finance or Admin "
    + "role, and Quillfen's key usually has Sales and Reports + Developer. For proceeds, use sales_summary or sales_report.",
  priceForbidden: "This key's role can't read that. Quillfen's key usually has Sales and Reports + Developer access. "
    + 'Apple says: The API key in use does not allow this request',
  accessTurnedOff: 'AI assistant access was turned off in Quillfen › Settings › AI Assistants.',
  accessOff: 'AI assistant access is off. Turn it on in Quillfen › Settings › AI Assistants.',
};
