-- Read only. Valid tickets that share one departure (firm, line, departure text and departure time),
-- which keep the double-booking guard UX_krv_tamsel_hareketfisi_ValidDeparture (schema.sql) from
-- being built. Run it before deploying the guard; for each departure listed keep one ticket and
-- cancel the others in the desk's ticket history window, which also removes their trips from the
-- tracking service. Then run schema.sql again. Like the unique index, it takes empty values as equal.
USE KRV;
GO
SELECT A.FirmaNo, A.HatNo, A.Gidis, A.FisGidisTS, A.KayitNo, A.Plaka, A.TarihSaat, A.progVersiyonu
FROM dbo.krv_tamsel_hareketfisi A
JOIN (SELECT FirmaNo, HatNo, Gidis, FisGidisTS
      FROM dbo.krv_tamsel_hareketfisi
      WHERE Durumu = 0
      GROUP BY FirmaNo, HatNo, Gidis, FisGidisTS
      HAVING COUNT(*) > 1) D
  ON D.FirmaNo = A.FirmaNo AND D.HatNo = A.HatNo
 AND (D.Gidis = A.Gidis OR (D.Gidis IS NULL AND A.Gidis IS NULL))
 AND (D.FisGidisTS = A.FisGidisTS OR (D.FisGidisTS IS NULL AND A.FisGidisTS IS NULL))
WHERE A.Durumu = 0
ORDER BY A.FirmaNo, A.HatNo, A.FisGidisTS, A.Gidis, A.KayitNo;
GO
