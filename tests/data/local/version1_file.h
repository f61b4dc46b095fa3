#pragma once
// A church file as version 1 of the schema left it, frozen here: its tables, its indexes and
// a few rows of its own (an account, a member, a fund and one document category). The
// upgrade must bring exactly this to the current version, so a column the current schema
// gains without an upgrade step fails the migration test. Never change it to follow the
// current schema.
inline constexpr const char* kVersion1File = R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE lookups (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, code TEXT, name TEXT NOT NULL, extra TEXT,
    is_active INTEGER NOT NULL DEFAULT 1, sort_order INTEGER NOT NULL DEFAULT 0, UNIQUE (kind, code));
CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, user_name TEXT NOT NULL UNIQUE COLLATE NOCASE, display_name TEXT,
    password_hash TEXT NOT NULL, password_salt TEXT NOT NULL, is_admin INTEGER NOT NULL DEFAULT 0);
CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, member_number TEXT, first_name TEXT NOT NULL, middle_name TEXT,
    last_name TEXT NOT NULL, gender_id INTEGER REFERENCES lookups(id), date_of_birth TEXT,
    marital_status_id INTEGER REFERENCES lookups(id), member_status_id INTEGER REFERENCES lookups(id),
    membership_type_id INTEGER REFERENCES lookups(id), campus_id INTEGER REFERENCES lookups(id), phone TEXT,
    alternate_phone TEXT, email TEXT, id_number TEXT, address TEXT, residence TEXT, occupation TEXT, join_date TEXT,
    is_baptized INTEGER NOT NULL DEFAULT 0, baptism_date TEXT,
    sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE TABLE campaigns (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT,
    fund_id INTEGER REFERENCES lookups(id), goal REAL NOT NULL DEFAULT 0, start_date TEXT, end_date TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE TABLE pledges (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, campaign_id INTEGER REFERENCES campaigns(id),
    member_id INTEGER REFERENCES members(id), amount REAL NOT NULL DEFAULT 0, pledge_date TEXT,
    frequency_id INTEGER REFERENCES lookups(id), start_date TEXT, end_date TEXT, status_id INTEGER REFERENCES lookups(id),
    notes TEXT, sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE TABLE contributions (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, date TEXT NOT NULL,
    member_id INTEGER REFERENCES members(id), contributor_name TEXT, contributor_phone TEXT,
    is_anonymous INTEGER NOT NULL DEFAULT 0, payment_method_id INTEGER REFERENCES lookups(id),
    currency_id INTEGER REFERENCES lookups(id), exchange_rate REAL NOT NULL DEFAULT 1, reference TEXT,
    status TEXT NOT NULL DEFAULT 'draft', source TEXT, total REAL NOT NULL DEFAULT 0, posted_at TEXT, posted_by TEXT,
    created_by TEXT, sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE TABLE contribution_lines (id INTEGER PRIMARY KEY AUTOINCREMENT,
    contribution_id INTEGER NOT NULL REFERENCES contributions(id) ON DELETE CASCADE, fund_id INTEGER REFERENCES lookups(id),
    amount REAL NOT NULL, pledge_id INTEGER REFERENCES pledges(id));
CREATE TABLE groups (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT, name TEXT NOT NULL, type_id INTEGER REFERENCES lookups(id),
    description TEXT, campus_id INTEGER REFERENCES lookups(id), leader_id INTEGER REFERENCES members(id), meeting_day TEXT,
    meeting_time TEXT, meeting_location TEXT, is_active INTEGER NOT NULL DEFAULT 1,
    sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE TABLE group_members (id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER NOT NULL REFERENCES groups(id),
    member_id INTEGER NOT NULL REFERENCES members(id), role_id INTEGER REFERENCES lookups(id), joined_on TEXT, left_on TEXT,
    sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE TABLE services (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, service_type_id INTEGER REFERENCES lookups(id),
    campus_id INTEGER REFERENCES lookups(id), theme TEXT, preacher TEXT, men INTEGER NOT NULL DEFAULT 0,
    women INTEGER NOT NULL DEFAULT 0, youth INTEGER NOT NULL DEFAULT 0, children INTEGER NOT NULL DEFAULT 0,
    visitors INTEGER NOT NULL DEFAULT 0, new_converts INTEGER NOT NULL DEFAULT 0,
    sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE TABLE follow_ups (id INTEGER PRIMARY KEY AUTOINCREMENT, member_id INTEGER REFERENCES members(id),
    type_id INTEGER REFERENCES lookups(id), status TEXT NOT NULL DEFAULT 'open', due_date TEXT, assigned_to TEXT, outcome TEXT,
    completed_on TEXT, sync_id TEXT NOT NULL UNIQUE, server_id INTEGER, created_at TEXT, updated_at TEXT, synced_at TEXT);
CREATE INDEX ix_members_number ON members(member_number);
CREATE INDEX ix_members_name ON members(last_name, first_name);
CREATE INDEX ix_contributions_date ON contributions(date);
CREATE INDEX ix_contributions_member ON contributions(member_id);
CREATE INDEX ix_lines_contribution ON contribution_lines(contribution_id);
CREATE INDEX ix_group_members_group ON group_members(group_id);

INSERT INTO meta (key, value) VALUES ('schema_version', '1'), ('tenant', 'grace'), ('church_name', 'GRACE'),
    ('device_id', '0b5c8f1e-2d34-4a6b-9c7d-1e2f3a4b5c6d'), ('base_currency', 'KES'), ('created_at', '2025-06-01T08:00:00.000Z');
INSERT INTO lookups (kind, code, name, extra, is_active, sort_order) VALUES
    ('fund', '001', 'TITHE', NULL, 1, 0),
    ('document_category', 'LETTER', 'OLD LETTERS', NULL, 1, 9);
INSERT INTO users (user_name, display_name, password_hash, password_salt, is_admin) VALUES ('clerk@grace.org', 'clerk', 'h', 's', 0);
INSERT INTO members (first_name, last_name, sync_id) VALUES ('MARY', 'WANJIRU', 'm-1');
PRAGMA user_version = 1;
)sql";
