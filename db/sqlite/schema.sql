-- Embedded database of the dispatcher desk: the desk's own krv_ tables and the part of the
-- tracking service's tables the desk uses, in one file (Stock.Device -> Stock_Device, ...).
-- Run statement by statement on every new file: each statement ends with a semicolon at the end
-- of its line, and no other line does. Identities never reuse a number (AUTOINCREMENT), text
-- compares without regard to case like the server, date-times are text 'yyyy-mm-dd hh:mm:ss.zzz'.

-- Departure tickets. Column order is the queue list's column order. Durumu: 0 valid, 1 cancelled.
CREATE TABLE IF NOT EXISTS krv_tamsel_hareketfisi (
    KayitNo INTEGER PRIMARY KEY AUTOINCREMENT,
    TarihSaat DATETIME NOT NULL,
    Plaka TEXT COLLATE NOCASE,
    HatNo INTEGER NOT NULL,
    Gidis TEXT COLLATE NOCASE,
    Donus TEXT COLLATE NOCASE,
    Durumu INTEGER NOT NULL DEFAULT 0,
    FirmaNo INTEGER NOT NULL,
    FisGidisRouteID INTEGER,
    FisGidisTS DATETIME,
    FisDonusRouteID INTEGER,
    FisDonusTS DATETIME,
    drkSayisi INTEGER,
    drkAdi1 TEXT COLLATE NOCASE,
    drkAdi2 TEXT COLLATE NOCASE,
    drkAdi3 TEXT COLLATE NOCASE,
    drkAdi4 TEXT COLLATE NOCASE,
    drkAdi5 TEXT COLLATE NOCASE,
    drkAdi6 TEXT COLLATE NOCASE,
    drkAdi7 TEXT COLLATE NOCASE,
    drkAdi8 TEXT COLLATE NOCASE,
    drkAdi9 TEXT COLLATE NOCASE,
    drkAdi10 TEXT COLLATE NOCASE,
    drkSaat1 TEXT COLLATE NOCASE,
    drkSaat2 TEXT COLLATE NOCASE,
    drkSaat3 TEXT COLLATE NOCASE,
    drkSaat4 TEXT COLLATE NOCASE,
    drkSaat5 TEXT COLLATE NOCASE,
    drkSaat6 TEXT COLLATE NOCASE,
    drkSaat7 TEXT COLLATE NOCASE,
    drkSaat8 TEXT COLLATE NOCASE,
    drkSaat9 TEXT COLLATE NOCASE,
    drkSaat10 TEXT COLLATE NOCASE,
    progVersiyonu TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS IX_krv_tamsel_hareketfisi_FirmaNo_TarihSaat ON krv_tamsel_hareketfisi (FirmaNo, TarihSaat);
CREATE INDEX IF NOT EXISTS IX_krv_tamsel_hareketfisi_HatNo_FisGidisTS ON krv_tamsel_hareketfisi (HatNo, FisGidisTS);
CREATE INDEX IF NOT EXISTS IX_krv_tamsel_hareketfisi_Plaka_FisGidisTS ON krv_tamsel_hareketfisi (Plaka, FisGidisTS);
-- One valid ticket per departure: the database refuses a second one, also when two desks issue the
-- same departure at the same moment. Serves the duplicate check too. A file made before it existed
-- gets it when it is opened, unless it already holds such duplicates (docs/database.md).
CREATE UNIQUE INDEX IF NOT EXISTS UX_krv_tamsel_hareketfisi_ValidDeparture ON krv_tamsel_hareketfisi (FirmaNo, HatNo, Gidis, FisGidisTS) WHERE Durumu = 0;

-- Lines. HatNo is unique over all firms: the ticket lists join tickets to lines on HatNo alone.
CREATE TABLE IF NOT EXISTS krv_tamsel_hatlar (
    KayitNo INTEGER NOT NULL PRIMARY KEY,
    HatNo INTEGER NOT NULL,
    GidisRotaID INTEGER,
    DonusRotaID INTEGER,
    GunKodu INTEGER NOT NULL,
    DurakSayisi INTEGER NOT NULL,
    GidisDurakNo INTEGER NOT NULL,
    DonusDurakNo INTEGER NOT NULL,
    Sure1 INTEGER,
    Sure2 INTEGER,
    Sure3 INTEGER,
    Sure4 INTEGER,
    Sure5 INTEGER,
    Sure6 INTEGER,
    Sure7 INTEGER,
    Sure8 INTEGER,
    Sure9 INTEGER,
    Sure10 INTEGER,
    DurakAdi1 TEXT COLLATE NOCASE,
    DurakAdi2 TEXT COLLATE NOCASE,
    DurakAdi3 TEXT COLLATE NOCASE,
    DurakAdi4 TEXT COLLATE NOCASE,
    DurakAdi5 TEXT COLLATE NOCASE,
    DurakAdi6 TEXT COLLATE NOCASE,
    DurakAdi7 TEXT COLLATE NOCASE,
    DurakAdi8 TEXT COLLATE NOCASE,
    DurakAdi9 TEXT COLLATE NOCASE,
    DurakAdi10 TEXT COLLATE NOCASE,
    DurakID1 INTEGER,
    DurakID2 INTEGER,
    DurakID3 INTEGER,
    DurakID4 INTEGER,
    DurakID5 INTEGER,
    DurakID6 INTEGER,
    DurakID7 INTEGER,
    DurakID8 INTEGER,
    DurakID9 INTEGER,
    DurakID10 INTEGER,
    HatAdi TEXT COLLATE NOCASE,
    HatKisaAdi TEXT COLLATE NOCASE,
    FirmaNo INTEGER NOT NULL,
    HatSiraNo INTEGER NOT NULL,
    SureTuru INTEGER NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS UX_krv_tamsel_hatlar_HatNo ON krv_tamsel_hatlar (HatNo);
CREATE INDEX IF NOT EXISTS IX_krv_tamsel_hatlar_FirmaNo_HatSiraNo ON krv_tamsel_hatlar (FirmaNo, HatSiraNo);

-- Departure plans: per line and day code (1 weekday, 2 Saturday, 3 Sunday), rows by start time.
CREATE TABLE IF NOT EXISTS krv_tamsel_pro_kalkisplani (
    KayitNo INTEGER PRIMARY KEY AUTOINCREMENT,
    HatNo INTEGER NOT NULL,
    GunKodu INTEGER NOT NULL,
    SureDK INTEGER NOT NULL,
    BaslamaSaati DATETIME NOT NULL,
    Drk1 INTEGER NOT NULL,
    Drk2 INTEGER NOT NULL,
    Drk3 INTEGER NOT NULL,
    Drk4 INTEGER NOT NULL,
    Drk5 INTEGER NOT NULL,
    Drk6 INTEGER NOT NULL,
    Drk7 INTEGER NOT NULL,
    Drk8 INTEGER NOT NULL,
    Drk9 INTEGER NOT NULL,
    Drk10 INTEGER NOT NULL,
    FirmaNo INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS IX_krv_tamsel_pro_kalkisplani_Hat_Gun_Saat ON krv_tamsel_pro_kalkisplani (HatNo, GunKodu, BaslamaSaati);

-- One row: the program version offered for download (empty: none). Id stays below 999999.
CREATE TABLE IF NOT EXISTS krv_tamsel_DUAL (
    Id INTEGER NOT NULL PRIMARY KEY,
    DummyData TEXT COLLATE NOCASE,
    TamselVersiyon TEXT COLLATE NOCASE
);
-- The lists' "< Hepsi >" rows come from this row, so every file has it (as the server script seeds it).
INSERT INTO krv_tamsel_DUAL (Id, DummyData, TamselVersiyon)
SELECT 1, '', '' WHERE NOT EXISTS (SELECT 1 FROM krv_tamsel_DUAL);

-- Ticket group counter.
CREATE TABLE IF NOT EXISTS krv_FisGrup (
    GrupNo INTEGER PRIMARY KEY AUTOINCREMENT,
    FirmaNo INTEGER,
    GrupType INTEGER,
    TarihSaat DATETIME
);

-- Tombala draws and the order drawn.
CREATE TABLE IF NOT EXISTS krv_tamsel_Tombala (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    FirmId INTEGER,
    Tarih DATETIME,
    TombalaSaati DATETIME,
    Durumu INTEGER
);
CREATE INDEX IF NOT EXISTS IX_krv_tamsel_Tombala_FirmId_Tarih ON krv_tamsel_Tombala (FirmId, Tarih);

CREATE TABLE IF NOT EXISTS krv_tamsel_TombalaDetay (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    TombalaId INTEGER,
    SiraNo INTEGER,
    Plaka TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS IX_krv_tamsel_TombalaDetay_TombalaId_SiraNo ON krv_tamsel_TombalaDetay (TombalaId, SiraNo);

-- Tracking service: vehicles (Stock.Device).
CREATE TABLE IF NOT EXISTS Stock_Device (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    LicensePlate TEXT COLLATE NOCASE,
    CardID TEXT COLLATE NOCASE,
    FirmId INTEGER
);
CREATE INDEX IF NOT EXISTS IX_Stock_Device_FirmId_LicensePlate ON Stock_Device (FirmId, LicensePlate);
CREATE INDEX IF NOT EXISTS IX_Stock_Device_CardID ON Stock_Device (CardID);

-- Tracking service: which user sees which vehicle (Tracking.UserDevice).
CREATE TABLE IF NOT EXISTS Tracking_UserDevice (
    UserId INTEGER NOT NULL,
    DeviceId INTEGER NOT NULL,
    PRIMARY KEY (UserId, DeviceId)
);

-- Tracking service: registered trips, RouteDate in UTC (Tracking.RouteTicket).
CREATE TABLE IF NOT EXISTS Tracking_RouteTicket (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    DeviceId INTEGER,
    RouteDate DATETIME,
    RouteId INTEGER,
    GroupNo INTEGER,
    GroupOrderNumber INTEGER,
    RefFisKayitNo INTEGER
);
CREATE INDEX IF NOT EXISTS IX_Tracking_RouteTicket_DeviceId_RouteDate ON Tracking_RouteTicket (DeviceId, RouteDate);

-- Tracking service: trip log, RouteDate in UTC, NULL once the trip is cancelled (Tracking.RouteLog).
CREATE TABLE IF NOT EXISTS Tracking_RouteLog (
    Id INTEGER PRIMARY KEY AUTOINCREMENT,
    DeviceId INTEGER,
    RouteDate DATETIME,
    RouteId INTEGER,
    RefFisKayitNo INTEGER
);
CREATE INDEX IF NOT EXISTS IX_Tracking_RouteLog_DeviceId_RouteDate ON Tracking_RouteLog (DeviceId, RouteDate);
